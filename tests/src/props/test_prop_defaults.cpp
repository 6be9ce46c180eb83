/*
 * Pins down the state of props that have been constructed but have not entered a scene tree. The
 * first test works from a table: it makes each class by name, checks its parent class, and calls
 * one bound getter per row. The other two read members directly, for timers, sentinels and random
 * generators that the table does not reach. Every object is made and freed by hand, with no frame
 * stepped, so the values come from construction alone.
 */
#include "entities/player/player.h"
#include "props/birdhouse.h"
#include "props/bookshelf.h"
#include "props/bread_oven.h"
#include "props/butterfly_garden.h"
#include "props/cabin_life.h"
#include "props/cabin_sign.h"
#include "props/cabin_yard.h"
#include "props/camp_cat.h"
#include "props/camp_gear.h"
#include "props/camp_guitar.h"
#include "props/camp_tent.h"
#include "props/campfire.h"
#include "props/checkers_table.h"
#include "props/chicken_coop.h"
#include "props/clothesline.h"
#include "props/compost_bin.h"
#include "props/crate_stack.h"
#include "props/cricket_chorus.h"
#include "props/floating_lanterns.h"
#include "props/icicle_field.h"
#include "props/rain_chain.h"
#include "props/rocking_chair.h"
#include "props/scarecrow.h"
#include "test_support.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <random>

using namespace godot;

// Adds nothing to GameTest; it only gives these tests a group name of their own.
class PropDefaultsTest : public GameTest {};

// Every prop made through the class registry, asked by name before it enters a tree.
TEST_F(PropDefaultsTest, FreshPropsReportTheirStartingValues) {
	// One row checks one getter, so a class with several getters has several rows. Each row gets a
	// fresh object, which keeps a getter in one row from disturbing the value read in another. To
	// cover a new getter, add a row; the rows of one class need not stand together, as
	// CompostBin's do not.
	const struct {
		// The name under which the class is registered. Going by name means that a class such as
		// FairyRing can be tested without using its C++ type here.
		const char *cls;
		// The direct parent, not just some ancestor: a row that says Node3D fails if the class is
		// later moved under Interactable.
		const char *base;
		// Null for classes with no value to ask for, such as CampTent; those rows still check the
		// parent, the creation and the lack of children.
		const char *getter;
		// The literal also fixes the expected type: 0 makes an integer, 0.0f a float and false a
		// bool. Write 0.0f for a getter that returns a float, or the type check below fails even
		// though the value is zero.
		Variant expected;
	} table[] = {
		{ "Birdhouse", "Interactable", "get_birds_visible", 0 },
		{ "Birdhouse", "Interactable", "get_peeks", 0 },
		{ "Bookshelf", "Interactable", "get_read_count", 0 },
		{ "Bookshelf", "Interactable", "get_last_index", -1 },
		{ "BreadOven", "Interactable", "is_baking", false },
		{ "BreadOven", "Interactable", "get_bakes", 0 },
		{ "BreadOven", "Interactable", "has_bread", false },
		{ "ButterflyGarden", "Node3D", "get_visible_count", 0 },
		{ "ButterflyGarden", "Node3D", "get_landed_count", 0 },
		{ "CabinLife", "Node3D", "get_smoke_amount", 22 },
		{ "CabinLife", "Node3D", "get_smoke_enabled", false },
		{ "CabinLife", "Node3D", "get_porch_energy", 0.0f },
		{ "CabinLife", "Node3D", "get_roof_snow_level", 0.0f },
		{ "CabinLife", "Node3D", "get_frost_level", 0.0f },
		{ "CabinLife", "Node3D", "get_icicle_level", 0.0f },
		{ "CabinLife", "Node3D", "get_icicle_count", 0 },
		{ "CabinLife", "Node3D", "get_wreath_sway", 0.0f },
		{ "CabinSign", "Interactable", "get_knocks", 0 },
		{ "CabinSign", "Interactable", "is_knocking", false },
		{ "CabinYard", "Node3D", nullptr, Variant() },
		{ "CampCat", "Interactable", "get_pet_time", 0.0f },
		{ "CampCat", "Interactable", "get_curl_mix", 0.0f },
		{ "CampCat", "Interactable", "get_is_curled", false },
		{ "CampCat", "Interactable", "get_sitting_beside", false },
		{ "CampCat", "Interactable", "get_purr_playing", false },
		{ "CampCat", "Interactable", "get_hearts_emitting", false },
		{ "CampCat", "Interactable", "get_purr_ready", false },
		{ "CampCat", "Interactable", "get_at_shelter", false },
		{ "CampGear", "Node3D", "get_lamp_on", false },
		{ "CampGuitar", "Interactable", "get_playing", false },
		{ "CampGuitar", "Interactable", "get_times", 0 },
		{ "CampGuitar", "Interactable", "get_tune_ready", false },
		{ "CampTent", "Node3D", nullptr, Variant() },
		{ "Campfire", "Interactable", "get_roast_state", 0 },
		{ "Campfire", "Interactable", "get_roast_time", 0.0f },
		{ "Campfire", "Interactable", "get_golden_count", 0 },
		{ "Campfire", "Interactable", "get_burnt_count", 0 },
		{ "Campfire", "Interactable", "get_roast_visible", false },
		{ "CheckersTable", "Interactable", "get_moves", 0 },
		{ "CheckersTable", "Interactable", "get_piece_count", 12 },
		{ "ChickenCoop", "Interactable", "get_egg_ready", true },
		{ "ChickenCoop", "Interactable", "get_egg_count", 0 },
		{ "ChickenCoop", "Interactable", "get_scared_count", 0 },
		{ "Clothesline", "Interactable", "get_clothes_hung", true },
		{ "Clothesline", "Interactable", "get_wet_level", 0.0f },
		{ "Clothesline", "Interactable", "get_snow_level", 0.0f },
		{ "Clothesline", "Interactable", "get_drips_emitting", false },
		{ "CompostBin", "Interactable", "get_turns", 0 },
		{ "FairyRing", "Interactable", "get_mushroom_count", 8 },
		{ "FairyRing", "Interactable", "get_picked_count", 0 },
		{ "FairyRing", "Interactable", "get_glow_visible", 0 },
		{ "FairyRing", "Interactable", "get_spores_on", false },
		{ "CompostBin", "Interactable", "is_steaming", false },
		{ "CompostBin", "Interactable", "is_snow_covered", false },
		{ "CrateStack", "Node3D", nullptr, Variant() },
		{ "CricketChorus", "Node3D", "get_night", false },
		{ "CricketChorus", "Node3D", "get_hushed", false },
		{ "CricketChorus", "Node3D", "get_chirps", 0 },
		{ "DogFetch", "Interactable", "get_state", 0 },
		{ "DogFetch", "Interactable", "get_fetch_count", 0 },
		{ "DogFetch", "Interactable", "get_dog_pos", Vector3() },
		{ "DogFetch", "Interactable", "get_ball_pos", Vector3() },
		{ "DogFetch", "Interactable", "get_wag", 0.0f },
		{ "GardenTools", "Node3D", "get_item_types", 5 },
		{ "HangingBaskets", "Node3D", "get_item_types", 5 },
		{ "HangingBaskets", "Node3D", "get_sway", 0.0f },
		{ "HearthTools", "Node3D", "get_item_types", 5 },
		{ "HerbBundles", "Node3D", "get_bundle_count", 4 },
		{ "HerbBundles", "Node3D", "is_snowy", false },
		{ "JarLights", "Node3D", "get_count", 3 },
		{ "JarLights", "Node3D", "get_lit", false },
		{ "KitchenPantry", "Node3D", "get_item_types", 5 },
		{ "PanRack", "Node3D", "get_item_types", 5 },
		{ "PathTrinkets", "Node3D", "get_item_types", 5 },
		{ "PathTrinkets", "Node3D", "get_sway", 0.0f },
		{ "PicnicFood", "Node3D", "get_item_types", 5 },
		{ "PlantStand", "Node3D", "get_item_types", 5 },
		{ "PlantStand", "Node3D", "get_sway", 0.0f },
		{ "RainChain", "Node3D", "get_cup_count", 10 },
		{ "RainChain", "Node3D", "get_bead_visible", 0 },
		{ "RainChain", "Node3D", "get_wet_level", 0.0f },
		{ "RainChain", "Node3D", "get_frost_level", 0.0f },
		{ "RainChain", "Node3D", "get_sway_amp", 0.0f },
		{ "RainChain", "Node3D", "get_active_ripples", 0 },
		{ "RainChain", "Node3D", "get_trickle_playing", false },
		{ "RainGear", "Node3D", "get_item_types", 5 },
		{ "RainGear", "Node3D", "get_water_level", 0.4f },
		{ "RainGear", "Node3D", "get_splashing", false },
		{ "ReadingCorner", "Node3D", "get_item_types", 5 },
		{ "ReadingCorner", "Node3D", "get_lamp_on", false },
		{ "ReadingCorner", "Node3D", "get_steam_on", false },
		{ "RockingChair", "Interactable", "is_ridden", false },
		{ "RockingChair", "Interactable", "get_angle", 0.0f },
		{ "RockingChair", "Interactable", "get_creak_ready", false },
		{ "RoseArch", "Node3D", "get_item_types", 5 },
		{ "RoseArch", "Node3D", "get_sway", 0.0f },
		{ "Scarecrow", "Interactable", "get_adjust_count", 0 },
		{ "Scarecrow", "Interactable", "get_crows_visible", 0 },
		{ "Scarecrow", "Interactable", "get_hat_tilt", 0.0f },
		{ "Scarecrow", "Interactable", "get_crow_angle", 0.0f },
		{ "Signpost", "Interactable", "get_reads", 0 },
		{ "Snowman", "Interactable", "get_built", false },
		{ "Snowman", "Interactable", "get_building", false },
		{ "Snowman", "Interactable", "get_crunch_ready", false },
		{ "Snowman", "Interactable", "get_puff_emitting", false },
		{ "Sprinkler", "Interactable", "get_on", false },
		{ "Sprinkler", "Interactable", "get_uses", 0 },
		{ "Sunflowers", "Node3D", "get_flower_count", 6 },
		{ "Sunflowers", "Node3D", "get_bees_visible", 0 },
		{ "Sunflowers", "Node3D", "get_sun_up", true },
		{ "Sunflowers", "Node3D", "get_head_yaw", 0.0f },
		{ "Sunflowers", "Node3D", "get_head_pitch", 0.0f },
		{ "SwallowNest", "Node3D", "get_chick_count", 3 },
		{ "SwallowNest", "Node3D", "get_swallows_visible", 0 },
		{ "SwallowNest", "Node3D", "get_visits", 0 },
		{ "SwallowNest", "Node3D", "get_rain_hide", false },
		{ "TurtleLog", "Node3D", "get_in_water", false },
		{ "TurtleLog", "Node3D", "get_plops", 0 },
		{ "WallClock", "Node3D", "get_hour_angle", 0.0f },
		{ "WallClock", "Node3D", "get_minute_angle", 0.0f },
		{ "WallClock", "Node3D", "get_pendulum_angle", 0.0f },
		{ "WallClock", "Node3D", "get_tick_ready", false },
		{ "WindCharms", "Node3D", "get_wind", 0.3f },
		{ "WindCharms", "Node3D", "get_vane_rotation", 0.0f },
		{ "WindCharms", "Node3D", "get_tube_count", 0 },
		{ "WindCharms", "Node3D", "get_chime_ready", false },
		{ "WindCharms", "Node3D", "get_chime_playing", false },
		{ "WindCharms", "Node3D", "get_bulb_count", 0 },
		{ "WindCharms", "Node3D", "get_bulb_energy", 0.0f },
		{ "WillowTree", "Node3D", "get_strand_count", 40 },
		{ "WindowSill", "Node3D", "get_item_types", 5 },
		{ "WindowSill", "Node3D", "get_flame_on", true },
		{ "WritingDesk", "Node3D", "get_item_types", 5 },
		{ "WritingDesk", "Node3D", "get_flame_on", true },
		{ "WoodenToys", "Node3D", "get_item_types", 5 },
		{ "TabletopGames", "Node3D", "get_item_types", 5 },
		{ "WinterGear", "Node3D", "get_item_types", 5 },
		{ "StoneCairn", "Interactable", "get_stone_count", 6 },
		{ "StoneCairn", "Interactable", "get_additions", 0 },
		{ "Sundial", "Interactable", "get_hour", 0.0f },
		{ "Sundial", "Interactable", "is_daytime", false },
		{ "Sundial", "Interactable", "get_reads", 0 },
		{ "Telescope", "Interactable", "get_peeks", 0 },
		{ "Telescope", "Interactable", "get_night", false },
		{ "UmbrellaStand", "Node3D", "get_umbrella_count", 2 },
		{ "UmbrellaStand", "Node3D", "get_drips_on", false },
		{ "UmbrellaStand", "Node3D", "get_wet_level", 0.0f },
		{ "UmbrellaStand", "Node3D", "get_snow_level", 0.0f },
		{ "WeatherStation", "Node3D", "get_item_types", 5 },
		{ "WeatherStation", "Node3D", "get_wind", 0.0f },
		{ "WeatherStation", "Node3D", "get_rain_level", 0.0f },
		{ "WeatherStation", "Node3D", "get_temp_level", 0.7f },
		{ "Workbench", "Interactable", "get_uses", 0 },
		{ "Workbench", "Interactable", "is_working", false },
		{ "YarnBasket", "Interactable", "get_touches", 0 },
		{ "DewWebs", "Node3D", "get_web_count", 3 },
		{ "DewWebs", "Node3D", "get_dew_visible", 0 },
		{ "DewWebs", "Node3D", "get_spider_out", false },
		{ "DewWebs", "Node3D", "get_webs_visible", true },
		{ "DockBell", "Interactable", "get_rings", 0 },
		{ "DockBell", "Interactable", "get_ringing", false },
		{ "DockTrinkets", "Node3D", "get_item_types", 5 },
		{ "DockTrinkets", "Node3D", "get_lamp_on", false },
		{ "DoorstepBox", "Node3D", "get_item_types", 5 },
		{ "DragonflyDips", "Node3D", "get_visible_count", 0 },
		{ "DragonflyDips", "Node3D", "get_dips", 0 },
		{ "EntrywayShelf", "Node3D", "get_item_types", 5 },
		{ "FirewoodStack", "Node3D", "get_log_count", 24 },
		{ "FirewoodStack", "Node3D", "is_axe_embedded", true },
		{ "FirewoodStack", "Node3D", "is_snow_covered", false },
		{ "FireflyJar", "Interactable", "get_sealed", true },
		{ "FireflyJar", "Interactable", "get_night", false },
		{ "FireflyJar", "Interactable", "get_toggles", 0 },
		{ "FishDryingRack", "Interactable", "get_fish_count", 4 },
		{ "FishDryingRack", "Interactable", "get_flips", 0 },
		{ "FishDryingRack", "Interactable", "is_covered", false },
		{ "FishDryingRack", "Interactable", "is_gull_visible", false },
		{ "FishingGear", "Node3D", "get_item_types", 5 },
		{ "GardenGnome", "Interactable", "get_greets", 0 },
		{ "GardenGnome", "Interactable", "get_lamp_on", false },
		{ "Hammock", "Interactable", "is_ridden", false },
		{ "HandPump", "Interactable", "get_water_level", 0.35f },
		{ "HandPump", "Interactable", "get_pumps", 0 },
		{ "HandPump", "Interactable", "is_flowing", false },
		{ "HearthFire", "Interactable", "get_light_energy", 0.0f },
		{ "HearthFire", "Interactable", "get_boost", 0.0f },
		{ "HearthFire", "Interactable", "get_flame_emitting", false },
		{ "HearthFire", "Interactable", "get_steam_emitting", false },
		{ "HoneyStand", "Interactable", "get_tastes", 0 },
		{ "HoneyStand", "Interactable", "get_bees_visible", false },
		{ "Kite", "Interactable", "get_flying", false },
		{ "Kite", "Interactable", "get_flutter_ready", false },
		{ "Mailbox", "Interactable", "get_letter_day", -1 },
		{ "Mailbox", "Interactable", "get_read_day", -1 },
		{ "Mailbox", "Interactable", "get_ui_open", false },
		{ "Mailbox", "Interactable", "get_read_today", false },
		{ "MenuBoard", "Interactable", "get_reads", 0 },
		{ "MenuBoard", "Interactable", "get_note", String() },
		{ "Millstone", "Interactable", "get_grinding", false },
		{ "Millstone", "Interactable", "get_flour_level", 0.0f },
		{ "Millstone", "Interactable", "get_grinds", 0 },
		{ "MusicBox", "Interactable", "get_playing", false },
		{ "MusicBox", "Interactable", "get_tune_ready", false },
		{ "MusicBox", "Interactable", "get_note_count", 0 },
		{ "MusicBox", "Interactable", "get_crank_angle", 0.0f },
		{ "NetRack", "Interactable", "get_floats", 6 },
		{ "NetRack", "Interactable", "get_shakes", 0 },
		{ "NetRack", "Interactable", "is_swinging", false },
		{ "FloatingLanterns", "Node3D", "get_lantern_count", 0 },
		{ "FloatingLanterns", "Node3D", "get_lit_count", 0 },
		{ "FloatingLanterns", "Node3D", "get_light_energy", 0.0f },
		{ "FlowerBed", "Node3D", "get_open", 1.0f },
		{ "FlowerBed", "Node3D", "get_flower_count", 12 },
		{ "FlowerBed", "Node3D", "get_dew_visible", 0 },
		{ "FlowerBed", "Node3D", "get_bees_visible", 0 },
		{ "FlowerBed", "Node3D", "get_snow_covered", false },
		{ "GardenWindmill", "Node3D", "get_spin", 1.0f },
		{ "GardenWindmill", "Node3D", "get_snowed", false },
		{ "GardenWindmill", "Node3D", "get_item_types", 5 },
		{ "HayBales", "Node3D", "get_bale_count", 3 },
		{ "HayBales", "Node3D", "get_birds_visible", 0 },
		{ "HayBales", "Node3D", "get_snow_covered", false },
		{ "IcicleField", "Node3D", "get_icicle_count", 0 },
		{ "IcicleField", "Node3D", "get_visible_count", 0 },
		{ "IcicleField", "Node3D", "get_drip_emitting", false },
		{ "IcicleField", "Node3D", "get_drop_ready", false },
		{ "IcicleField", "Node3D", "get_grow", 0.0f },
		{ "KitchenShelf", "Node3D", "get_flame_on", true },
		{ "KitchenShelf", "Node3D", "get_steam_on", false },
		{ "KitchenShelf", "Node3D", "get_herbs_sway", 0.0f },
		{ "KitchenShelf", "Node3D", "get_item_types", 5 },
		{ "PicnicSpot", "Node3D", "get_item_count", 0 },
		{ "PicnicSpot", "Node3D", "get_butterflies_visible", 0 },
		{ "PicnicSpot", "Node3D", "get_breeze_amp", 0.0f },
		{ "Pinwheels", "Node3D", "get_spin", 1.0f },
		{ "Pinwheels", "Node3D", "get_snow_stopped", false },
		{ "Pinwheels", "Node3D", "get_count", 3 },
		{ "Pumpkins", "Node3D", "get_pumpkin_count", 4 },
		{ "Pumpkins", "Node3D", "get_dew_visible", 0 },
		{ "Pumpkins", "Node3D", "get_glow_on", false },
		{ "Pumpkins", "Node3D", "get_snow_covered", false },
	};
	for (const auto &row : table) {
		// Names the class and getter in the failure message. The dash stands in for a null getter,
		// because a std::string must not be built from a null pointer.
		SCOPED_TRACE(std::string(row.cls) + " " + (row.getter ? row.getter : "-"));
		// Asks the registry and not the object, so this line also catches a class that was
		// registered under the wrong parent.
		EXPECT_EQ(ClassDB::get_parent_class(row.cls), StringName(row.base));
		Object *made = ClassDB::instantiate(row.cls);
		// A failed cast gives null, so the next check covers both a class that could not be made
		// and one that is not a Node3D. The Interactable rows pass through here too, so they must
		// also descend from Node3D.
		Node3D *prop = Object::cast_to<Node3D>(made);
		ASSERT_NE(prop, nullptr);
		// Child nodes must not be made in the constructor. A prop that builds its parts there
		// fails here, even if its getter still returns the right value.
		EXPECT_EQ(prop->get_child_count(), 0);
		if (row.getter) {
			// A getter can exist in C++ and still not be bound. Testing for the binding first
			// gives a clear failure instead of a call to an unknown method.
			ASSERT_TRUE(prop->has_method(row.getter));
			const Variant got = prop->call(row.getter);
			// Compared apart from the value so that a wrong type shows up as such. An integer 0
			// and a float 0.0 would otherwise be hard to tell apart in the failure message.
			EXPECT_EQ(got.get_type(), row.expected.get_type());
			EXPECT_EQ(got, row.expected);
		}
		// The prop never had a parent, so no tree will free it and the test has to.
		memdelete(prop);
	}
}

// These values are read straight from the members, which is why the classes used here need their
// headers. Each object is deleted before the next kind is made, apart from the two cats, which
// must live side by side.
TEST_F(PropDefaultsTest, StartingTimersSentinelsAndTheCatsSeed) {
	Birdhouse *birdhouse = memnew(Birdhouse);
	// The two birds start with different waits, 2 s and 5 s, so a single fill value for the array
	// would fail one of the checks.
	EXPECT_EQ(birdhouse->bird_timer[0], 2.0f);
	EXPECT_EQ(birdhouse->bird_timer[1], 5.0f);
	memdelete(birdhouse);
	CricketChorus *crickets = memnew(CricketChorus);
	// The three timers are 1.5 s apart: 1.0, 2.5 and 4.0.
	EXPECT_EQ(crickets->chirp_timers[0], 1.0f);
	EXPECT_EQ(crickets->chirp_timers[1], 2.5f);
	EXPECT_EQ(crickets->chirp_timers[2], 4.0f);
	memdelete(crickets);
	ChickenCoop *coop = memnew(ChickenCoop);
	EXPECT_EQ(coop->next_cluck, 6.0f);
	// Looks at a later entry and not the first, to show that the starting values reach past index
	// 0. The node is null because the birds' nodes do not exist yet.
	EXPECT_EQ(coop->chickens[2].state, 0);
	EXPECT_EQ(coop->chickens[2].node, nullptr);
	memdelete(coop);
	Clothesline *line = memnew(Clothesline);
	// The wet level itself starts at 0.0, as the table above checks. With -1 here the two differ
	// from the start, so a dry line is not taken for one whose level has already been applied.
	EXPECT_EQ(line->applied_wet_level, -1.0f);
	// Opaque black is what a default Color holds; alpha starts at 1, not 0.
	EXPECT_EQ(line->garment_colors[3], Color(0, 0, 0, 1));
	memdelete(line);
	CompostBin *bin = memnew(CompostBin);
	EXPECT_EQ(bin->fork_angle, -0.5f);
	EXPECT_EQ(bin->flies[1], nullptr);
	memdelete(bin);
	CabinLife *cabin = memnew(CabinLife);
	// Asks for indexes from -1 up to 4 to show that a cabin without its parts answers 0 for each
	// of them. The call goes by name, so the result comes back as a Variant and is turned into a
	// float.
	for (int index : { -1, 0, 3, 4 }) {
		EXPECT_EQ(float(cabin->call("get_window_glow_energy", index)), 0.0f) << index;
	}
	memdelete(cabin);
	RainChain *chain = memnew(RainChain);
	// Works like the clothesline's -1: the wet level starts at 0.0, so the two do not match on a
	// fresh chain.
	EXPECT_EQ(chain->tinted_wet, -1.0f);
	EXPECT_EQ(chain->bead_phase[7], 0.0f);
	EXPECT_EQ(chain->ripple_age[2], 0.0f);
	memdelete(chain);
	Scarecrow *scarecrow = memnew(Scarecrow);
	// With a clock at 0 the last caw already lies 10 s back, twice the 5 s interval, so the
	// interval does not hold back the first one.
	EXPECT_EQ(scarecrow->last_caw_time, -10.0f);
	EXPECT_EQ(scarecrow->caw_interval, 5.0f);
	memdelete(scarecrow);
	RockingChair *chair = memnew(RockingChair);
	EXPECT_EQ(chair->creak_timer, 2.0f);
	// The seat must not start out as if the key were already held.
	EXPECT_FALSE(chair->seat.is_key_latched());
	memdelete(chair);

	// Both cats of one run draw the same sequence.
	CampCat *first = memnew(CampCat);
	// Made while the first cat is still alive, so that a generator shared between them would show
	// up in the draws below.
	CampCat *second = memnew(CampCat);
	// The C++ standard fixes the output of mt19937 for a given seed, so the expected numbers are
	// the same on every platform and need not be written out.
	std::mt19937 reference(20261212u);
	// Each pass takes one number from each of the three generators, which keeps them in step. With
	// one shared generator the first cat would take number 1 and the second would get number 2,
	// failing on the first pass. A match at i = 0 also shows that construction uses up no draws.
	for (int i = 0; i < 4; i++) {
		const uint32_t expected = reference();
		EXPECT_EQ(first->rng(), expected);
		EXPECT_EQ(second->rng(), expected);
	}
	memdelete(first);
	memdelete(second);
}

// The lanterns and the icicles each seed their own generator, so every instance draws the same layout;
// the icicles' drop clock starts at 3 s.
TEST_F(PropDefaultsTest, TheLanternAndIcicleGeneratorsStartFromTheirFixedSeeds) {
	// The seeds are part of the expected result: changing one in a prop changes its layout, and
	// the number here has to change with it.
	const struct {
		const char *cls;
		uint32_t seed;
	} seeds[] = { { "FloatingLanterns", 20270303u }, { "IcicleField", 20261201u } };
	for (const auto &row : seeds) {
		// Both objects exist before the first draw, for the same reason as the two cats.
		Object *first = ClassDB::instantiate(row.cls);
		Object *second = ClassDB::instantiate(row.cls);
		std::mt19937 reference(row.seed);
		// The two classes are handled by one loop below, so these point at the generators inside
		// the objects. They must be pointers and not copies of a generator, and they are valid
		// only until the objects are deleted.
		std::mt19937 *a = nullptr;
		std::mt19937 *b = nullptr;
		// The cast also picks the branch: it gives null for anything that is not FloatingLanterns.
		// The else branch takes for granted that the object is an IcicleField, so a third class in
		// the seed table needs a branch of its own.
		if (FloatingLanterns *lanterns = Object::cast_to<FloatingLanterns>(first)) {
			a = &lanterns->rng;
			b = &Object::cast_to<FloatingLanterns>(second)->rng;
			EXPECT_EQ(lanterns->water_level, -0.55f);
		} else {
			a = &Object::cast_to<IcicleField>(first)->rng;
			b = &Object::cast_to<IcicleField>(second)->rng;
			EXPECT_EQ(Object::cast_to<IcicleField>(first)->drop_timer, 3.0f);
		}
		for (int i = 0; i < 4; i++) {
			const uint32_t expected = reference();
			// Draws from the object's own generator and moves it on, so four passes compare the
			// first four numbers of each instance with the reference.
			EXPECT_EQ((*a)(), expected) << row.cls;
			EXPECT_EQ((*b)(), expected) << row.cls;
		}
		// Freed only after the last draw, since a and b point into these objects.
		memdelete(first);
		memdelete(second);
	}
}
