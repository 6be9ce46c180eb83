/*
 * Connects the game's own classes to Godot. The engine loads the library and calls the exported C
 * function at the bottom, which hands back a pair of callbacks to run at startup and shutdown.
 * When startup reaches the scene level, the first callback registers the classes one by one, and
 * from then on scenes and scripts can use them by name. A new class needs two edits here: its
 * header among the includes, since registration needs the full type, and a line in the list.
 */
#include "register_types.h"

#include <gdextension_interface.h>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/godot.hpp>

#include "entities/beehive.h"
#include "entities/bird.h"
#include "entities/bird_feeder.h"
#include "entities/butterfly_swarm.h"
#include "entities/dandelion_field.h"
#include "entities/deer_meadow.h"
#include "entities/dock_gull.h"
#include "entities/dock_moths.h"
#include "entities/dragonfly_swarm.h"
#include "entities/fish_school.h"
#include "entities/frog_pond.h"
#include "entities/hedgehog.h"
#include "entities/heron_pond.h"
#include "entities/lake_jump_fx.h"
#include "entities/leaf_drift.h"
#include "entities/morning_glory.h"
#include "entities/otter.h"
#include "entities/owl_perch.h"
#include "entities/player/player.h"
#include "entities/rabbit.h"
#include "entities/snail_patch.h"
#include "entities/squirrel_field.h"
#include "entities/woodpecker.h"
#include "interactables/bed.h"
#include "interactables/berry_bush.h"
#include "interactables/cabin_door.h"
#include "interactables/chest.h"
#include "interactables/duck_flock.h"
#include "interactables/farm_animal.h"
#include "interactables/farm_plot.h"
#include "interactables/interactable.h"
#include "interactables/shutter_window.h"
#include "interactables/wardrobe.h"
#include "interactables/well.h"
#include "props/barn_tools.h"
#include "props/beach_finds.h"
#include "props/beach_shell.h"
#include "props/bean_trellis.h"
#include "props/bench.h"
#include "props/bicycle.h"
#include "props/birdbath.h"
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
#include "props/dew_webs.h"
#include "props/dock_bell.h"
#include "props/dock_trinkets.h"
#include "props/dog_fetch.h"
#include "props/doorstep_box.h"
#include "props/dragonfly_dips.h"
#include "props/entryway_shelf.h"
#include "props/fairy_ring.h"
#include "props/firefly_jar.h"
#include "props/firewood_stack.h"
#include "props/fish_drying_rack.h"
#include "props/fishing_gear.h"
#include "props/floating_lanterns.h"
#include "props/flower_bed.h"
#include "props/garden_gnome.h"
#include "props/garden_tools.h"
#include "props/garden_windmill.h"
#include "props/hammock.h"
#include "props/hand_pump.h"
#include "props/hanging_baskets.h"
#include "props/hay_bales.h"
#include "props/hearth_fire.h"
#include "props/hearth_tools.h"
#include "props/herb_bundles.h"
#include "props/honey_stand.h"
#include "props/ice_hole.h"
#include "props/icicle_field.h"
#include "props/jar_lights.h"
#include "props/kitchen_pantry.h"
#include "props/kitchen_shelf.h"
#include "props/kite.h"
#include "props/mailbox.h"
#include "props/menu_board.h"
#include "props/millstone.h"
#include "props/music_box.h"
#include "props/net_rack.h"
#include "props/painter_easel.h"
#include "props/pan_rack.h"
#include "props/paper_boat.h"
#include "props/paper_plane.h"
#include "props/parkour_poles.h"
#include "props/path_trinkets.h"
#include "props/photo_frame.h"
#include "props/picnic_food.h"
#include "props/picnic_spot.h"
#include "props/pinwheels.h"
#include "props/plant_stand.h"
#include "props/porch_lights.h"
#include "props/pumpkins.h"
#include "props/rain_chain.h"
#include "props/rain_gear.h"
#include "props/reading_corner.h"
#include "props/rocking_chair.h"
#include "props/rose_arch.h"
#include "props/rowboat.h"
#include "props/scarecrow.h"
#include "props/shell_field.h"
#include "props/ship_part.h"
#include "props/ship_quest.h"
#include "props/signpost.h"
#include "props/snowman.h"
#include "props/soccer_ball.h"
#include "props/soccer_field.h"
#include "props/sprinkler.h"
#include "props/stew_bowl.h"
#include "props/stew_pot.h"
#include "props/stone_cairn.h"
#include "props/sundial.h"
#include "props/sunflowers.h"
#include "props/swallow_nest.h"
#include "props/swing_set.h"
#include "props/tabletop_games.h"
#include "props/telescope.h"
#include "props/turtle_log.h"
#include "props/umbrella_stand.h"
#include "props/wall_clock.h"
#include "props/weather_station.h"
#include "props/willow_tree.h"
#include "props/wind_charms.h"
#include "props/window_sill.h"
#include "props/winter_gear.h"
#include "props/wish_lantern_dock.h"
#include "props/wooden_toys.h"
#include "props/workbench.h"
#include "props/writing_desk.h"
#include "props/yarn_basket.h"
#include "systems/fishing_system.h"
#include "systems/game_director.h"
#include "systems/hud_clock.h"
#include "systems/pause_menu.h"
#include "systems/save_system.h"
#include "systems/update_manager.h"
#include "world/ambience.h"
#include "world/footprint_manager.h"
#include "world/ice_surface.h"
#include "world/kelp_field.h"
#include "world/lily_pond.h"
#include "world/sky_cycle.h"
#include "world/stone_path.h"
#include "world/terrain_builder.h"

using namespace godot;

// Runs at engine startup through the pointer handed over in the entry function. Registering a
// class also runs its _bind_methods, so YarnBasket's get_touches, for example, becomes callable
// from scripts in the same step that makes the class known.
void initialize_game_classes(ModuleInitializationLevel p_level) {
	// Godot starts up in levels, with core and servers before scene and the editor after it, and
	// this callback can be run for more than one of them. Node types such as Node3D, the base of
	// WritingDesk, exist from the scene level on, so an earlier attempt would find no base to
	// attach to. A later one would offer names that are already taken.
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}

	// The engine accepts a class only after its base, so Interactable leads the list.
	GDREGISTER_ABSTRACT_CLASS(Interactable);
	// From here on the order matters only between a class and its own base. A class that derives
	// straight from an engine type, as WritingDesk does from Node3D, may stand anywhere, because
	// the engine has registered its own node types by the time the guard lets this through. If one
	// game class becomes the base of another, its line has to move above that of the derived
	// class.
	GDREGISTER_CLASS(Player);
	GDREGISTER_CLASS(TerrainBuilder);
	GDREGISTER_CLASS(CabinDoor);
	GDREGISTER_CLASS(ShutterWindow);
	GDREGISTER_CLASS(Chest);
	GDREGISTER_CLASS(Well);
	// Workbench holds a reference to SkyCycle and the fishing code reads its snow_amount, but such
	// links are followed while the game runs and put no demand on the order of this list.
	GDREGISTER_CLASS(SkyCycle);
	GDREGISTER_CLASS(IceSurface);
	GDREGISTER_CLASS(Bird);
	GDREGISTER_CLASS(Rabbit);
	GDREGISTER_CLASS(BirdFeeder);
	GDREGISTER_CLASS(HUDClock);
	GDREGISTER_CLASS(ButterflySwarm);
	GDREGISTER_CLASS(DuckFlock);
	GDREGISTER_CLASS(LakeJumpFx);
	GDREGISTER_CLASS(FishSchool);
	GDREGISTER_CLASS(DragonflySwarm);
	GDREGISTER_CLASS(FrogPond);
	GDREGISTER_CLASS(Rowboat);
	GDREGISTER_CLASS(KelpField);
	GDREGISTER_CLASS(LilyPond);
	GDREGISTER_CLASS(SquirrelField);
	GDREGISTER_CLASS(BeachShell);
	GDREGISTER_CLASS(ShellField);
	GDREGISTER_CLASS(OwlPerch);
	GDREGISTER_CLASS(StonePath);
	GDREGISTER_CLASS(CabinLife);
	GDREGISTER_CLASS(DandelionField);
	GDREGISTER_CLASS(SwingSet);
	GDREGISTER_CLASS(IcicleField);
	GDREGISTER_CLASS(CampCat);
	GDREGISTER_CLASS(DockGull);
	GDREGISTER_CLASS(WindCharms);
	GDREGISTER_CLASS(StewPot);
	GDREGISTER_CLASS(Woodpecker);
	GDREGISTER_CLASS(DeerMeadow);
	GDREGISTER_CLASS(Hammock);
	GDREGISTER_CLASS(FloatingLanterns);
	GDREGISTER_CLASS(CabinYard);
	GDREGISTER_CLASS(RockingChair);
	GDREGISTER_CLASS(WishLanternDock);
	GDREGISTER_CLASS(PhotoFrame);
	GDREGISTER_CLASS(Beehive);
	GDREGISTER_CLASS(CampTent);
	GDREGISTER_CLASS(Hedgehog);
	GDREGISTER_CLASS(Kite);
	GDREGISTER_CLASS(Snowman);
	GDREGISTER_CLASS(DockMoths);
	GDREGISTER_CLASS(HeronPond);
	GDREGISTER_CLASS(Campfire);
	GDREGISTER_CLASS(HearthFire);
	// FishingSystem looks for a sibling node of this type, under the name "IceHole", when a line
	// is cast. That is long after registration, so it does not matter which of the two is listed
	// first.
	GDREGISTER_CLASS(IceHole);
	GDREGISTER_CLASS(Mailbox);
	GDREGISTER_CLASS(WallClock);
	GDREGISTER_CLASS(StewBowl);
	GDREGISTER_CLASS(MusicBox);
	GDREGISTER_CLASS(RainChain);
	GDREGISTER_CLASS(Clothesline);
	GDREGISTER_CLASS(Scarecrow);
	GDREGISTER_CLASS(ChickenCoop);
	GDREGISTER_CLASS(Bookshelf);
	GDREGISTER_CLASS(PicnicSpot);
	GDREGISTER_CLASS(Sunflowers);
	GDREGISTER_CLASS(FairyRing);
	GDREGISTER_CLASS(DewWebs);
	GDREGISTER_CLASS(HayBales);
	GDREGISTER_CLASS(SwallowNest);
	GDREGISTER_CLASS(Pumpkins);
	GDREGISTER_CLASS(UmbrellaStand);
	GDREGISTER_CLASS(FlowerBed);
	GDREGISTER_CLASS(Birdbath);
	GDREGISTER_CLASS(Pinwheels);
	GDREGISTER_CLASS(PaperPlane);
	GDREGISTER_CLASS(KitchenShelf);
	// Registration reaches the desk's _bind_methods, which leaves the binding to the
	// bind_decor_candle_set template instead of naming methods itself.
	GDREGISTER_CLASS(WritingDesk);
	GDREGISTER_CLASS(ReadingCorner);
	GDREGISTER_CLASS(PathTrinkets);
	GDREGISTER_CLASS(WindowSill);
	GDREGISTER_CLASS(DockTrinkets);
	GDREGISTER_CLASS(BarnTools);
	GDREGISTER_CLASS(CampGear);
	GDREGISTER_CLASS(PlantStand);
	GDREGISTER_CLASS(RainGear);
	GDREGISTER_CLASS(GardenTools);
	GDREGISTER_CLASS(CrateStack);
	GDREGISTER_CLASS(FishingGear);
	GDREGISTER_CLASS(KitchenPantry);
	GDREGISTER_CLASS(DogFetch);
	GDREGISTER_CLASS(Birdhouse);
	GDREGISTER_CLASS(RoseArch);
	GDREGISTER_CLASS(CampGuitar);
	GDREGISTER_CLASS(Millstone);
	GDREGISTER_CLASS(DoorstepBox);
	GDREGISTER_CLASS(PanRack);
	GDREGISTER_CLASS(Telescope);
	GDREGISTER_CLASS(WeatherStation);
	GDREGISTER_CLASS(GardenWindmill);
	GDREGISTER_CLASS(HangingBaskets);
	GDREGISTER_CLASS(HearthTools);
	GDREGISTER_CLASS(GardenGnome);
	GDREGISTER_CLASS(CheckersTable);
	GDREGISTER_CLASS(TabletopGames);
	GDREGISTER_CLASS(PicnicFood);
	GDREGISTER_CLASS(WinterGear);
	GDREGISTER_CLASS(ButterflyGarden);
	GDREGISTER_CLASS(CricketChorus);
	GDREGISTER_CLASS(DragonflyDips);
	GDREGISTER_CLASS(TurtleLog);
	GDREGISTER_CLASS(Sprinkler);
	GDREGISTER_CLASS(Signpost);
	GDREGISTER_CLASS(DockBell);
	GDREGISTER_CLASS(FireflyJar);
	GDREGISTER_CLASS(PaperBoat);
	GDREGISTER_CLASS(WoodenToys);
	GDREGISTER_CLASS(StoneCairn);
	GDREGISTER_CLASS(EntrywayShelf);
	GDREGISTER_CLASS(JarLights);
	GDREGISTER_CLASS(HandPump);
	GDREGISTER_CLASS(FirewoodStack);
	GDREGISTER_CLASS(CompostBin);
	GDREGISTER_CLASS(Sundial);
	GDREGISTER_CLASS(BeanTrellis);
	GDREGISTER_CLASS(Bicycle);
	GDREGISTER_CLASS(PorchLights);
	GDREGISTER_CLASS(FishDryingRack);
	GDREGISTER_CLASS(HoneyStand);
	GDREGISTER_CLASS(CabinSign);
	GDREGISTER_CLASS(HerbBundles);
	GDREGISTER_CLASS(NetRack);
	// Derives from Interactable, so this line would fail if it ran before the abstract
	// registration at the head of the list. The same goes for YarnBasket further down.
	GDREGISTER_CLASS(Workbench);
	GDREGISTER_CLASS(PainterEasel);
	GDREGISTER_CLASS(WillowTree);
	GDREGISTER_CLASS(BreadOven);
	GDREGISTER_CLASS(Otter);
	GDREGISTER_CLASS(YarnBasket);
	GDREGISTER_CLASS(MenuBoard);
	GDREGISTER_CLASS(ShipPart);
	GDREGISTER_CLASS(ShipQuest);
	GDREGISTER_CLASS(BeachFinds);
	GDREGISTER_CLASS(MorningGlory);
	GDREGISTER_CLASS(SnailPatch);
	GDREGISTER_CLASS(LeafDrift);
	GDREGISTER_CLASS(Bench);
	GDREGISTER_CLASS(BerryBush);
	GDREGISTER_CLASS(FarmPlot);
	GDREGISTER_CLASS(GameDirector);
	GDREGISTER_CLASS(PauseMenu);
	GDREGISTER_CLASS(Ambience);
	GDREGISTER_CLASS(SaveSystem);
	GDREGISTER_CLASS(FarmAnimal);
	// One line covers the whole class, although its methods are spread over several source files,
	// among them the casting and the catch records.
	GDREGISTER_CLASS(FishingSystem);
	GDREGISTER_CLASS(FootprintManager);
	GDREGISTER_CLASS(Bed);
	GDREGISTER_CLASS(Wardrobe);
	GDREGISTER_CLASS(SoccerBall);
	GDREGISTER_CLASS(SoccerField);
	GDREGISTER_CLASS(ParkourPoles);
	// A class is registered under its C++ name, and scenes store that name for their nodes.
	// Renaming a class therefore means changing the scenes that use it as well as its line here.
	// An entry dropped from the list leaves those scenes with a type the engine cannot create, and
	// a class listed twice is refused the second time.
	GDREGISTER_CLASS(UpdateManager);
}

// The binding layer withdraws the classes itself when the engine unloads the library.
void terminate_game_classes(ModuleInitializationLevel) {}

extern "C" {

// The engine finds this function by its plain name, which has to match the entry symbol in the
// extension's configuration file. That is why it sits in an extern "C" block, which keeps C++ from
// mangling the name, and why it is marked for export. A rename here must be made there too, or the
// library will not load.
GDExtensionBool GDE_EXPORT mirkel_library_init(GDExtensionInterfaceGetProcAddress p_get_proc_address, const GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) {
	// Collects the settings made below; r_initialization is the engine's own structure, through
	// which it learns what to call later. No game class is registered yet at this point.
	godot::GDExtensionBinding::InitObject init_obj(p_get_proc_address, p_library, r_initialization);

	// Both callbacks are free functions, so their pointers stay good after init_obj goes out of
	// scope, for as long as the library is loaded. They have to be set before init() is called.
	init_obj.register_initializer(initialize_game_classes);
	init_obj.register_terminator(terminate_game_classes);
	// Tells the engine that the library has nothing to do before the scene level. It sets a lower
	// bound only, so the level check in initialize_game_classes is still needed. If a class ever
	// has to be registered earlier, both places must change.
	init_obj.set_minimum_library_initialization_level(MODULE_INITIALIZATION_LEVEL_SCENE);

	// Sets up the binding layer's access to the engine and reports whether that worked; on false
	// the engine treats the library as failed to load.
	return init_obj.init();
}
}
