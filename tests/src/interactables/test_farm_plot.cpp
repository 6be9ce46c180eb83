/*
 * Takes a farm bed through planting, growing, watering, harvesting and crop changes, and checks
 * the serial string that saves it. A bed goes from state 0 (empty) to 1 (growing) to 2 (ripe) and
 * back to 0, and its prompt, sprouts, fruit and soil colour are checked along the way. Tests move
 * time on with step, giving a number of frames and, where needed, the seconds per frame. Water
 * arrives through a Well or a direct call to _on_water_drawn, and key presses through the standin
 * input.
 */
#include "interactables/homestead_fixture.h"

#include "interactables/farm_plot.h"
#include "interactables/well.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

class FarmPlotTest : public HomesteadTest {
protected:
	FarmPlot *plot = nullptr;

	void SetUp() override {
		HomesteadTest::SetUp();
		// Key state is shared between tests, and the last test here ends with R still held, so it
		// is cleared both before and after each one.
		standin::reset_input();
		plot = add<FarmPlot>("FarmPlot", Vector3(20, 0.35f, 9));
		log->listen(plot, "berry_picked");
		log->listen(plot, "crop_harvested");
	}
	void TearDown() override {
		standin::reset_input();
		HomesteadTest::TearDown();
	}
	std::string serial() const { return plot->get_plot_serial().utf8().get_data(); }
	Color soil_colour() const { return plot->soil_material->get_shader_parameter("albedo"); }
	// p_crop is 0 for berries, 1 for radishes and 2 for pumpkins, the same number that ends the
	// serial.
	Node3D *fruits(int p_crop) const { return plot->fruits[p_crop]; }
};

// The soil is expected to be WET only when the bed is both watered and planted; an empty bed shows
// DRY even with its watered flag set.
const Color DRY(0.28f, 0.20f, 0.13f, 1.0f);
const Color WET(0.17f, 0.12f, 0.085f, 1.0f);

TEST_F(FarmPlotTest, AFreshBedOffersBerriesWithASmallPreview) {
	EXPECT_EQ(serial(), "0,0,0,0");
	EXPECT_EQ(plot->get_prompt(), String::utf8("按 E 种浆果 · 按 R 换种"));
	EXPECT_TRUE(plot->is_in_group("interactables"));
	EXPECT_TRUE(plot->is_in_group("farm_plots"));
	EXPECT_EQ(plot->get_interact_pos(), Vector3(20, 0.55f, 9));
	EXPECT_FLOAT_EQ(plot->get_interact_distance(), 2.0f);
	EXPECT_TRUE(fruits(0)->is_visible());
	EXPECT_FLOAT_EQ(fruits(0)->get_scale().x, 0.45f);
	EXPECT_FALSE(fruits(1)->is_visible());
	EXPECT_FALSE(fruits(2)->is_visible());
	EXPECT_FALSE(plot->sprouts->is_visible());
	EXPECT_EQ(soil_colour(), DRY);
	EXPECT_FALSE(plot->is_snow_covered());
}

// The fields are state, percent grown, watered flag and crop. An unknown state or fewer than three
// fields leaves the bed untouched. Otherwise the percent is clamped to 0-100, a ripe bed counts as
// 100, and a missing or unknown crop keeps the current one, so "1,150,1,7" on a radish bed gives
// "1,100,1,1".
TEST_F(FarmPlotTest, SerialsRestoreOrAreRejectedWhole) {
	struct Case {
		const char *serial;
		const char *after;
		float progress;
		bool wet;
	};
	// Each applied to a growing radish bed at 45 %, watered.
	const Case cases[] = {
		{ "2,37,1,1", "2,100,1,1", 1.0f, true },
		{ "1,150,1,7", "1,100,1,1", 1.0f, true },
		{ "1,-20,0", "1,0,0,1", 0.0f, false },
		{ "1,45,x,2", "1,45,0,2", 0.45f, false },
		{ "0,30,1,0", "0,30,1,0", 0.3f, false },
		{ "2,10,0,2,9,9", "2,100,0,2", 1.0f, false },
		{ "3,50,0,1", "1,45,1,1", 0.45f, true },
		{ "-1,50,0,1", "1,45,1,1", 0.45f, true },
		{ "1,50", "1,45,1,1", 0.45f, true },
		{ "", "1,45,1,1", 0.45f, true },
		{ "abc,50,0,0", "0,50,0,0", 0.5f, false },
		// Numbers beyond 32 bits are taken as they are, never cut down into range.
		{ "4294967297,50,0,0", "1,45,1,1", 0.45f, true },
		{ "1,4294967346,0,4294967296", "1,100,0,1", 1.0f, false },
		{ "1,-4294967246,1,-4294967295", "1,0,1,1", 0.0f, true },
		{ "99999999999999999999,10,0,0", "1,45,1,1", 0.45f, true },
	};
	for (const Case &c : cases) {
		// Every case starts from the same bed, so a rejected serial shows as exactly these values
		// and not as leftovers of the case before.
		plot->apply_plot_serial("1,45,1,1");
		ASSERT_EQ(serial(), "1,45,1,1");
		plot->apply_plot_serial(c.serial);
		EXPECT_EQ(serial(), c.after) << c.serial;
		EXPECT_FLOAT_EQ(plot->progress, c.progress) << c.serial;
		EXPECT_EQ(soil_colour(), c.wet ? WET : DRY) << c.serial;
	}
}

TEST_F(FarmPlotTest, SerialRoundsProgressToAWholePercent) {
	// 0.005 is half a percent and rounds up to 1, where cutting off the fraction would give 0.
	const std::pair<float, const char *> cases[] = { { 0.456f, "1,46,0,0" }, { 0.454f, "1,45,0,0" }, { 0.005f, "1,1,0,0" }, { 0.0f, "1,0,0,0" } };
	for (const auto &c : cases) {
		plot->set_state(1, c.first);
		EXPECT_EQ(serial(), c.second) << c.first;
	}
}

TEST_F(FarmPlotTest, SetStateKeepsTheWaterAndIgnoresUnknownStates) {
	// Unlike a serial, set_state keeps the progress it is given even for a ripe bed: 0.4 stays
	// 0.4. The sprout scale fits 0.25 + 0.75 · 0.4 = 0.55.
	plot->set_state(2, 0.4f);
	EXPECT_EQ(plot->get_state(), 2);
	EXPECT_FLOAT_EQ(plot->progress, 0.4f);
	EXPECT_FLOAT_EQ(plot->sprouts->get_scale().x, 0.55f);
	EXPECT_TRUE(fruits(0)->is_visible());
	EXPECT_FLOAT_EQ(fruits(0)->get_scale().x, 1.0f);
	plot->set_state(5, 1.0f);
	plot->set_state(-1, 1.0f);
	EXPECT_EQ(plot->get_state(), 2);
	EXPECT_FLOAT_EQ(plot->progress, 0.4f);
	plot->set_watered(true);
	EXPECT_EQ(soil_colour(), WET);
	// Emptying the bed does not repaint the soil; the colour changes only at the next set_watered,
	// which then finds nothing planted.
	plot->set_state(0, 0.0f);
	EXPECT_EQ(soil_colour(), WET);
	plot->set_watered(true);
	EXPECT_EQ(soil_colour(), DRY);
}

TEST_F(FarmPlotTest, WateringNeedsDrawnWaterAndWorksOnce) {
	Well *well = add<Well>("Well", Vector3(30, 0, 30));
	step(1);
	plot->interact(Vector3());
	EXPECT_EQ(plot->get_state(), 1);
	EXPECT_EQ(plot->get_prompt(), String::utf8("浆果生长中… 约 90 秒"));
	// Without water drawn the key does nothing.
	const float before = plot->progress;
	plot->interact(Vector3());
	EXPECT_FLOAT_EQ(plot->progress, before);
	EXPECT_FALSE(plot->watered);

	well->interact(Vector3());
	EXPECT_FLOAT_EQ(plot->water_timer, 20.0f);
	EXPECT_EQ(plot->get_prompt(), String::utf8("按 E 浇灌（生长 +30%）"));
	// Starting from zero makes the 30 % gain the whole progress, so the time left in the prompt
	// can be stated exactly.
	plot->progress = 0.0f;
	plot->interact(Vector3());
	EXPECT_TRUE(plot->watered);
	EXPECT_EQ(soil_colour(), WET);
	// In single precision (1 − 0.3)·90 is exactly 63.
	EXPECT_EQ(plot->get_prompt(), String::utf8("浆果生长中… 约 63 秒（已浇灌）"));
	const float watered = plot->progress;
	// No time has passed since the draw, yet a second use adds nothing: the progress stays at 0.3
	// and does not reach 0.6.
	plot->interact(Vector3());
	EXPECT_FLOAT_EQ(plot->progress, watered);

	// The window closes 20 s after the draw.
	FarmPlot *other = add<FarmPlot>("FarmPlot2", Vector3(22, 0.35f, 9));
	step(1, 2.0);
	well->interact(Vector3());
	step(1, 2.0);
	// This use plants the second bed; the draw after it must put the timer at the full 20 s.
	other->interact(Vector3());
	well->interact(Vector3());
	EXPECT_FLOAT_EQ(other->water_timer, 20.0f);
	// 19.5 s leaves half a second of the window. The next full second overshoots it, and the timer
	// must stop at 0 and not go negative.
	step(1, 19.5);
	EXPECT_GT(other->water_timer, 0.0f);
	step(1, 1.0);
	EXPECT_FLOAT_EQ(other->water_timer, 0.0f);
	other->interact(Vector3());
	EXPECT_FALSE(other->watered);
}

TEST_F(FarmPlotTest, WateringLateRipensAtOnce) {
	plot->set_state(1, 0.8f);
	// Calling the handler directly opens the watering window without a Well. 0.8 + 0.3 would be
	// 1.1, so progress is capped at 1 and the bed turns ripe.
	plot->_on_water_drawn();
	plot->interact(Vector3());
	EXPECT_EQ(plot->get_state(), 2);
	EXPECT_FLOAT_EQ(plot->progress, 1.0f);
	EXPECT_EQ(plot->get_prompt(), String::utf8("按 E 收获浆果（+2）"));
}

TEST_F(FarmPlotTest, GrowsOnItsOwnAndHarvestsTheYield) {
	struct Case {
		int crop;
		const char *growing;
		int seconds;
		const char *ripe;
		int yield;
		const char *empty;
	};
	const Case cases[] = {
		{ 0, "浆果生长中… 约 90 秒", 90, "按 E 收获浆果（+2）", 2, "按 E 种浆果 · 按 R 换种" },
		{ 1, "萝卜生长中… 约 60 秒", 60, "按 E 收获萝卜（+3）", 3, "按 E 种萝卜 · 按 R 换种" },
		{ 2, "南瓜生长中… 约 150 秒", 150, "按 E 收获南瓜（+5）", 5, "按 E 种南瓜 · 按 R 换种" },
	};
	for (const Case &c : cases) {
		// Harvesting keeps the crop, so each round begins with an empty bed of the previous crop
		// and cycles on to the next.
		while (plot->get_crop() != c.crop) {
			plot->cycle_crop();
		}
		log->events.clear();
		plot->interact(Vector3());
		EXPECT_EQ(plot->get_prompt(), String::utf8(c.growing)) << c.crop;
		EXPECT_TRUE(plot->sprouts->is_visible());
		EXPECT_FLOAT_EQ(plot->sprouts->get_scale().x, 0.25f);
		EXPECT_FALSE(fruits(c.crop)->is_visible());
		// 1.5 s remain, and the prompt says 1 because the fraction is dropped. The following 2 s
		// step runs past the end.
		step(1, c.seconds - 1.5);
		EXPECT_EQ(plot->get_state(), 1) << c.crop;
		EXPECT_EQ(plot->get_prompt().right(5), String::utf8("约 1 秒")) << c.crop;
		step(1, 2.0);
		EXPECT_EQ(plot->get_state(), 2) << c.crop;
		EXPECT_EQ(plot->get_prompt(), String::utf8(c.ripe)) << c.crop;
		EXPECT_TRUE(fruits(c.crop)->is_visible());
		plot->interact(Vector3());
		// One berry_picked is sent per unit of yield, whatever the crop, then a single
		// crop_harvested: radishes give three and one.
		std::vector<std::string> expected(c.yield, "berry_picked");
		expected.push_back("crop_harvested");
		EXPECT_EQ(log->events, expected) << c.crop;
		EXPECT_EQ(plot->get_prompt(), String::utf8(c.empty)) << c.crop;
		EXPECT_EQ(plot->get_crop(), c.crop);
		EXPECT_EQ(serial(), "0,0,0," + std::to_string(c.crop));
	}
}

TEST_F(FarmPlotTest, SnowCoversTheBedAboveFortyFivePercent) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	// The limit itself, 0.45, still counts as bare, and the last pair checks that the cover goes
	// away again when the snow thins.
	const std::pair<float, bool> cases[] = { { 0.0f, false }, { 0.45f, false }, { 0.46f, true }, { 1.0f, true }, { 0.2f, false } };
	for (const auto &c : cases) {
		sky->snow_amount = c.first;
		step(1);
		EXPECT_EQ(plot->is_snow_covered(), c.second) << c.first;
	}
	Ref<BoxMesh> cap = plot->snow_cap->get_mesh();
	EXPECT_EQ(cap->get_size(), Vector3(1.14f, 0.05f, 0.74f));
	EXPECT_FLOAT_EQ(float(plot->snow_material->get_shader_parameter("rim")), 0.55f);
}

TEST_F(FarmPlotTest, HeldRNearAnEmptyBedCyclesOnce) {
	Node3D *player = add<Node3D>("Player", Vector3(21, 0.35f, 9));
	standin::input_key(KEY_R, true);
	// The player is 1 m away, within reach. Five frames with R held must change the crop once, not
	// five times.
	step(5);
	EXPECT_EQ(plot->get_crop(), 1);
	EXPECT_TRUE(fruits(1)->is_visible());
	EXPECT_FALSE(fruits(0)->is_visible());
	standin::input_key(KEY_R, false);
	step(1);
	// Pressed far away the press is used up, and walking closer with R held does not count it.
	player->set_position(Vector3(24, 0.35f, 9));
	standin::input_key(KEY_R, true);
	step(1);
	player->set_position(Vector3(21, 0.35f, 9));
	step(3);
	EXPECT_EQ(plot->get_crop(), 1);
	standin::input_key(KEY_R, false);
	// The bed needs a frame with R up; without it the next press would look like the same hold,
	// and the growing bed would pass for the wrong reason.
	step(1);
	// A growing bed ignores R.
	plot->interact(Vector3());
	standin::input_key(KEY_R, true);
	step(2);
	EXPECT_EQ(plot->get_crop(), 1);
}
