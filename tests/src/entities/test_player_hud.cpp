/*
 * Exercises the player's HUD switch, the photo album's state and the interface sounds. The first
 * test goes through the H key and watches layers owned by the scene, by a fishing node and by a
 * shells node, while the others call the player's methods directly and read its fields. The probe
 * node takes the place of the fishing game, so the test can count how often hiding the HUD closes
 * the book.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace godot {

// A fishing game's stand-in: its HUD layer, and a record of the book being closed.
class ProbeFishing : public Node {
	GDCLASS(ProbeFishing, Node)

protected:
	// Binding makes the method callable by name through the engine, so a caller needs no knowledge
	// of this probe type.
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("close_book"), &ProbeFishing::close_book); }

public:
	int closed = 0;
	void close_book() { closed++; }
};

} // namespace godot

class PlayerHudTest : public PlayerInWorldTest {
protected:
	void SetUp() override {
		PlayerInWorldTest::SetUp();
		// SetUp runs for each test, but class registration lasts for the whole process, so the
		// static flag lets it happen once.
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ProbeFishing>();
		}
		add_floor(0, -28, 0);
	}
	CanvasLayer *add_layer(Node *p_parent, const char *p_name) {
		CanvasLayer *layer = memnew(CanvasLayer);
		layer->set_name(p_name);
		p_parent->add_child(layer);
		return layer;
	}
};

TEST_F(PlayerHudTest, HidingTheHudHidesEveryLayerAndClosesTheFishingBook) {
	CanvasLayer *director = add_layer(scene_root(), "HUDClock");
	ProbeFishing *fishing = memnew(ProbeFishing);
	fishing->set_name("FishingSystem");
	scene_root()->add_child(fishing);
	CanvasLayer *fishing_ui = add_layer(fishing, "FishingUI");
	Node *shells = memnew(Node);
	shells->set_name("Shells");
	scene_root()->add_child(shells);
	CanvasLayer *shell_hud = add_layer(shells, "ShellHUD");
	add_player(Vector3(0, 0, -28));
	step(25);

	press(KEY_H);
	step(1);
	EXPECT_FALSE(player->hud_layer->is_visible());
	EXPECT_FALSE(director->is_visible());
	EXPECT_FALSE(fishing_ui->is_visible());
	EXPECT_FALSE(shell_hud->is_visible());
	EXPECT_EQ(fishing->closed, 1);
	// The key is released and a frame passes, so the next press counts as a new one and toggles
	// the HUD back.
	press(KEY_H, false);
	step(1);
	press(KEY_H);
	step(1);
	EXPECT_TRUE(player->hud_layer->is_visible());
	EXPECT_TRUE(shell_hud->is_visible());
	// Still 1, because showing the HUD again must not call close_book.
	EXPECT_EQ(fishing->closed, 1);
}

TEST_F(PlayerHudTest, HidingTheHudClosesTheAlbumAndRecapturesTheMouseUnlessTheMapIsOpen) {
	add_player(Vector3(0, 0, -28));
	player->album_layer = add_layer(player, "Album");
	player->is_album_open = true;
	player->mouse_captured = false;
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
	player->set_hud_visible(false);
	EXPECT_FALSE(player->is_album_open);
	EXPECT_FALSE(player->album_layer->is_visible());
	EXPECT_TRUE(player->mouse_captured);
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_CAPTURED));

	player->is_album_open = true;
	player->album_layer->set_visible(true);
	// With the map open the album still closes, but the mouse has to stay free for the map.
	player->is_map_open = true;
	player->mouse_captured = false;
	player->set_hud_visible(false);
	EXPECT_FALSE(player->is_album_open);
	EXPECT_FALSE(player->mouse_captured);
	// Showing the HUD does not reopen it.
	player->set_hud_visible(true);
	EXPECT_FALSE(player->album_layer->is_visible());
}

TEST_F(PlayerHudTest, UiSoundsByKind) {
	add_player(Vector3(0, 0, -28));
	// The footstep sounds serve as ready streams here; what matters is which one ends up in the
	// voice.
	Ref<AudioStream> press_sound = player->grass_step_sound;
	player->ui_press_sound = press_sound;
	player->play_ui_sound(2);
	EXPECT_EQ(player->ui_voice->get_stream(), press_sound);
	EXPECT_FLOAT_EQ(player->ui_voice->get_volume_db(), -10.0f);
	EXPECT_TRUE(player->ui_voice->is_playing());
	// Kind 1 without a back sound plays nothing.
	player->ui_voice->stop();
	player->play_ui_sound(1);
	EXPECT_FALSE(player->ui_voice->is_playing());
	player->ui_back_sound = player->dirt_step_sound;
	player->play_ui_sound(1);
	EXPECT_EQ(player->ui_voice->get_stream(), player->dirt_step_sound);
	EXPECT_FLOAT_EQ(player->ui_voice->get_volume_db(), -11.0f);
}
