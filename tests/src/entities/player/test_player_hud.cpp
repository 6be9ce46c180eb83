/*
 * Checks what the player draws and plays for the user: labels, toast, hotkey guide, debug overlay
 * and interface sounds. The fixture lays a floor under the spawn point, each test adds the player
 * itself, and some place nodes in the scene first, because hiding the HUD reaches beyond the
 * player's own layers. Timed behaviour is driven by counting ticks of 1/60 s, so the step counts
 * are part of what is checked. State is often written straight into the player's fields to reach a
 * situation without playing through it.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/system_font.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

namespace godot {

// A fishing game's stand-in: its HUD layer, and a record of the book being closed.
class ProbeFishing : public Node {
	GDCLASS(ProbeFishing, Node)

protected:
	// Binding makes close_book callable by name, so a caller needs no knowledge of this probe
	// class.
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
		// The flag is static because the class registry outlives the fixture, which is built anew
		// for each test.
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ProbeFishing>();
		}
		add_floor(0, -28, 0);
	}
	// The parent owns the new layer and frees it with itself; the returned pointer is only
	// borrowed.
	CanvasLayer *add_layer(Node *p_parent, const char *p_name) {
		CanvasLayer *layer = memnew(CanvasLayer);
		layer->set_name(p_name);
		p_parent->add_child(layer);
		return layer;
	}
};

TEST_F(PlayerHudTest, LabelsAndTheHotkeyGuideAreBuiltWhereTheyBelong) {
	add_player(Vector3(0, 0, -28));
	ASSERT_NE(player->hud_layer, nullptr);
	EXPECT_EQ(player->hud_layer->get_layer(), 6);
	ASSERT_NE(player->photo_layer, nullptr);
	EXPECT_EQ(player->photo_layer->get_layer(), 9);
	ASSERT_NE(player->toast_label, nullptr);
	EXPECT_EQ(player->toast_label->get_parent(), player->photo_layer);
	EXPECT_EQ(String(player->toast_label->get_name()), "PhotoToast");
	EXPECT_FALSE(player->toast_label->is_visible());
	EXPECT_EQ(player->toast_label->get_offset(SIDE_TOP), -86.0f);
	EXPECT_EQ(player->toast_label->get_offset(SIDE_BOTTOM), -50.0f);
	EXPECT_EQ(player->debug_overlay->get_parent(), player->photo_layer);
	EXPECT_EQ(player->debug_overlay->get_position(), Vector2(14, 300));
	ASSERT_NE(player->hint_label, nullptr);
	EXPECT_EQ(player->hint_label->get_parent(), player->hud_layer);
	EXPECT_EQ(player->hint_label->get_theme_font_size("font_size"), 26);

	// The cast gives null both for a missing node and for one of another class, so the assertion
	// below covers both before the pointer is used.
	PanelContainer *guide = Object::cast_to<PanelContainer>(player->hud_layer->get_node_or_null(NodePath("HotkeyGuidePanel")));
	ASSERT_NE(guide, nullptr);
	EXPECT_EQ(guide->get_offset(SIDE_LEFT), -214.0f);
	EXPECT_EQ(guide->get_offset(SIDE_BOTTOM), 352.0f);
	Ref<StyleBoxTexture> paper = guide->get_theme_stylebox("panel");
	ASSERT_TRUE(paper.is_valid());
	EXPECT_EQ(paper->get_modulate(), Color(1, 1, 1, 0.98f));
	Node *lines = guide->get_child(0);
	// An assertion rather than an expectation, since children 0 and 13 are fetched and
	// dereferenced next.
	ASSERT_EQ(lines->get_child_count(), 14);
	Label *first = Object::cast_to<Label>(lines->get_child(0));
	Label *last = Object::cast_to<Label>(lines->get_child(13));
	EXPECT_EQ(first->get_text(), String::utf8("[E] 交互 · 门窗 / 床 / 箱"));
	EXPECT_EQ(last->get_text(), String::utf8("[F1] 手札 · 全部操作"));
	Ref<SystemFont> hand = first->get_theme_font("font");
	ASSERT_TRUE(hand.is_valid());
	EXPECT_EQ(hand->get_font_names()[0], String("Chalkboard SE"));
	EXPECT_EQ(first->get_theme_font_size("font_size"), 13);
}

TEST_F(PlayerHudTest, ToastHoldsThenFadesOverItsLastHalfSecond) {
	add_player(Vector3(0, 0, -28));
	player->show_toast(String::utf8("音量 80%"), 3.0f);
	EXPECT_TRUE(player->toast_label->is_visible());
	EXPECT_EQ(player->toast_label->get_text(), String::utf8("音量 80%"));
	// Two of the three seconds have passed; the second that remains is longer than the fade, so
	// the text is still opaque.
	step(120);
	EXPECT_FLOAT_EQ(player->toast_label->get_modulate().a, 1.0f);
	// At 2.75 s a quarter second is left: half faded.
	step(45);
	// 165 ticks leave 0.25 s of the 0.5 s fade, an alpha of 0.5. One tick changes alpha by 0.033,
	// so the tolerance of 0.02 also catches a count that is off by one.
	EXPECT_NEAR(player->toast_label->get_modulate().a, 0.5f, 0.02f);
	// 181 ticks in total, one past the three seconds.
	step(16);
	EXPECT_FALSE(player->toast_label->is_visible());
}

TEST_F(PlayerHudTest, HidingTheHudHidesEveryLayerAndClosesTheFishingBook) {
	// The layers sit at different depths: one directly under the scene root, the others below a
	// system node of their own. Hiding has to reach both kinds.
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
	// The toast sits on the photo layer, so it shows with the HUD hidden.
	EXPECT_TRUE(player->toast_label->is_visible());
	EXPECT_EQ(player->toast_label->get_text(), String::utf8("界面已收起 · H 恢复"));
	// The release gets its own tick so that the next press is a new one and not the same key still
	// held.
	press(KEY_H, false);
	step(1);
	press(KEY_H);
	step(1);
	EXPECT_TRUE(player->hud_layer->is_visible());
	EXPECT_TRUE(shell_hud->is_visible());
	// Still one: bringing the HUD back must not call close_book again.
	EXPECT_EQ(fishing->closed, 1);
	EXPECT_EQ(player->toast_label->get_text(), String::utf8("界面已恢复"));
}

TEST_F(PlayerHudTest, HidingTheHudClosesTheAlbumAndRecapturesTheMouseUnlessTheMapIsOpen) {
	add_player(Vector3(0, 0, -28));
	player->album_layer = add_layer(player, "Album");
	player->is_album_open = true;
	player->mouse_captured = false;
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
	// Called directly instead of through the key, so that only the album, the map flag and the
	// mouse decide the outcome.
	player->set_hud_visible(false);
	EXPECT_FALSE(player->is_album_open);
	EXPECT_FALSE(player->album_layer->is_visible());
	EXPECT_TRUE(player->mouse_captured);
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_CAPTURED));

	// The HUD is already hidden here, yet hiding it again must still close the album. With the map
	// open the mouse has to stay free, because the map is still using it.
	player->is_album_open = true;
	player->album_layer->set_visible(true);
	player->is_map_open = true;
	player->mouse_captured = false;
	player->set_hud_visible(false);
	EXPECT_FALSE(player->is_album_open);
	EXPECT_FALSE(player->mouse_captured);
	// Showing the HUD does not reopen it.
	player->set_hud_visible(true);
	EXPECT_FALSE(player->album_layer->is_visible());
}

TEST_F(PlayerHudTest, DebugOverlayNamesTheModeAndThePlace) {
	add_player(Vector3(0, 0, -28));
	step(2);
	press(KEY_F3);
	step(2);
	EXPECT_TRUE(player->debug_overlay->is_visible());
	// At most one decimal, as the engine writes numbers: whole values without one.
	EXPECT_EQ(player->debug_overlay->get_text(), String::utf8("FPS 60 · 行走 · X 0  Y 0  Z -28"));
	player->is_sitting = true;
	player->seat_position = Vector3(1.26f, 0.5f, -27.0f);
	// Thirteen ticks, about 0.22 s, give the overlay time to rewrite its text. The seated player
	// is held at the seat, so 1.26 shows as 1.3 and -27 without a decimal.
	step(13);
	EXPECT_EQ(player->debug_overlay->get_text(), String::utf8("FPS 60 · 坐下 · X 1.3  Y 0.5  Z -27"));
	// Seated and in photo mode at once, photo mode names the mode.
	player->photo_mode = true;
	step(13);
	EXPECT_EQ(player->debug_overlay->get_text(), String::utf8("FPS 60 · 拍照 · X 1.3  Y 0.5  Z -27"));
}

TEST_F(PlayerHudTest, MeteorHintOnlyWhileTheFlashIsBright) {
	add_player(Vector3(0, 0, -28));
	step(2);
	sky->meteor_count = 1;
	sky->meteor_flash = 0.2f;
	step(1);
	// The dim meteor is counted as seen although it gave no toast, so the bright one below needs a
	// higher count to be new.
	EXPECT_EQ(player->seen_meteor_count, 1);
	EXPECT_FALSE(player->toast_label->is_visible());
	sky->meteor_count = 2;
	sky->meteor_flash = 0.8f;
	step(1);
	EXPECT_TRUE(player->toast_label->is_visible());
	EXPECT_EQ(player->toast_label->get_text(), String::utf8("流星划过 · 按 G 许愿"));
}

TEST_F(PlayerHudTest, TheInteractionPromptGoesToTheHintLineAndTheTimedHintHolds) {
	add_player(Vector3(0, 0, -28));
	step(2);
	player->hint_label->set_text(String::utf8("传送完成"));
	player->hint_label->set_visible(true);
	player->hint_timer = 0.5f;
	// The half second is 30 ticks: after 29 the line still shows, after 31 it is gone. The timer
	// must stop at exactly zero and not run below it.
	step(29);
	EXPECT_TRUE(player->hint_label->is_visible());
	step(2);
	EXPECT_FALSE(player->hint_label->is_visible());
	EXPECT_EQ(player->hint_timer, 0.0f);
}

TEST_F(PlayerHudTest, UiSoundsByKind) {
	add_player(Vector3(0, 0, -28));
	// Footstep sounds serve as interface sounds here; the test only compares which stream the
	// voice was given.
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
