#include "test_support.h"

#include "systems/hud_clock.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/texture_rect.hpp>

#include <climits>
#include <string>

using namespace godot;

namespace {

} // namespace

class HUDClockTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;
	HUDClock *clock = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		sky = add_idle<SkyCycle>("SkyCycle");
		clock = memnew(HUDClock);
		clock->set_name("HUDClock");
		clock->set("sky_cycle_path", NodePath("../SkyCycle"));
		scene_root()->add_child(clock);
	}

	std::string text() const { return u8(clock->label->get_text()); }

	// Whether the moon picture is lit at a point of its disc, u and v from -1 to 1.
	bool lit_at(float p_u, float p_v) const {
		Ref<Image> image = clock->icon_texture->get_image();
		const int x = int((p_u + 1.0f) * 0.5f * HUDClock::ICON_SIZE);
		const int y = int((p_v + 1.0f) * 0.5f * HUDClock::ICON_SIZE);
		return image->get_pixel(x, y).r > 0.9f;
	}
};

TEST_F(HUDClockTest, ReadsTheSkyInOneLine) {
	struct Case {
		float time;
		int day;
		int weather;
		const char *text;
	};
	const Case cases[] = {
		{ 0.32f, 1, 0, "07:40  ·  白天 · 晴  ·  满月  ·  第 1 天  ·  20°C" },
		{ 0.25f, 2, 1, "06:00  ·  清晨 · 多云  ·  亏凸月  ·  第 2 天  ·  17°C" },
		{ 0.5f, 3, 2, "12:00  ·  白天 · 小雨  ·  下弦月  ·  第 3 天  ·  23°C" },
		{ 0.0f, 5, 4, "00:00  ·  黑夜 · 雪  ·  新月  ·  第 5 天  ·  11°C" },
		{ 0.999f, 7, 3, "23:58  ·  黑夜 · 大雨  ·  上弦月  ·  第 7 天  ·  11°C" },
		{ 0.32f, 9, 0, "07:40  ·  白天 · 晴  ·  满月  ·  第 9 天  ·  20°C" },
		// Out of the sky's range the minutes and the moon still land in their tables.
		{ -0.01f, 0, 0, "23:46  ·  黑夜 · 晴  ·  盈凸月  ·  第 0 天  ·  11°C" },
		{ 1.25f, -6, 0, "06:00  ·  黑夜 · 晴  ·  亏凸月  ·  第 -6 天  ·  17°C" },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->day_count = c.day;
		sky->weather = c.weather;
		tree_->step(1);
		EXPECT_EQ(text(), c.text) << c.time << " " << c.day;
	}
	sky->day_count = INT_MIN;
	tree_->step(1);
	EXPECT_NE(text().find("第 -2147483648 天"), std::string::npos);
}

TEST_F(HUDClockTest, DrawsTheMoonOfTheDay) {
	struct Case {
		int day;
		bool left;
		bool right;
	};
	// Full on day 1, dark on day 5, the left half on day 3 and the right half on day 7.
	const Case cases[] = { { 1, true, true }, { 5, false, false }, { 3, true, false }, { 7, false, true }, { 9, true, true } };
	for (const Case &c : cases) {
		sky->day_count = c.day;
		tree_->step(1);
		ASSERT_TRUE(clock->icon_texture.is_valid());
		EXPECT_EQ(clock->icon->get_texture(), clock->icon_texture);
		EXPECT_EQ(lit_at(-0.5f, 0.0f), c.left) << c.day;
		EXPECT_EQ(lit_at(0.5f, 0.0f), c.right) << c.day;
		// Outside the disc the picture is clear.
		EXPECT_EQ(clock->icon_texture->get_image()->get_pixel(0, 0).a, 0.0f);
	}
	// The same phase does not draw again.
	const Ref<ImageTexture> drawn = clock->icon_texture;
	sky->time_of_day = 0.7f;
	tree_->step(1);
	EXPECT_EQ(clock->icon_texture, drawn);
}

TEST_F(HUDClockTest, WritesTheTextOnlyWhenItChanges) {
	tree_->step(1);
	clock->label->set_text("kept");
	sky->time_of_day = 0.32f + 0.1f / 1440.0f;
	tree_->step(1);
	EXPECT_EQ(text(), "kept");
	sky->time_of_day = 0.32f + 1.0f / 1440.0f;
	tree_->step(1);
	EXPECT_EQ(text().substr(0, 5), "07:41");
}

TEST_F(HUDClockTest, WithoutASkyOnlyTheEmptyPillShows) {
	HUDClock *lost = memnew(HUDClock);
	lost->set_sky_cycle_path(NodePath("../Nowhere"));
	scene_root()->add_child(lost);
	tree_->step(1);
	ASSERT_NE(lost->row, nullptr);
	EXPECT_FALSE(lost->row->is_visible());
	EXPECT_EQ(lost->label->get_text(), String());
	// Looked up again every frame until it turns up.
	lost->set_sky_cycle_path(NodePath("../SkyCycle"));
	tree_->step(1);
	EXPECT_TRUE(lost->row->is_visible());
	EXPECT_EQ(lost->sky.get(), sky);

	// Before its READY, or in the editor, nothing is built and refresh does nothing.
	HUDClock *idle = add_idle<HUDClock>("IdleClock");
	idle->refresh();
	EXPECT_EQ(idle->label, nullptr);
	EXPECT_EQ(idle->get_child_count(), 0);
}
