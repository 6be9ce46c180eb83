#pragma once

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/font_variation.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {

class Button;
class ColorRect;
class Control;
class HTTPRequest;
class Label;
class PanelContainer;
class ProgressBar;
class VBoxContainer;

// Keeps the game's content current: at start-up it loads the installed content pack (or puts a stale one
// aside) and asks the update service once for its version record; a newer version opens the letter-style
// dialog, from which the pack is downloaded, checked against the record's SHA-256, installed and loaded
// into the running game. Everything runs on the main thread; the requests are HTTPRequest children.
class UpdateManager : public CanvasLayer {
	GDCLASS(UpdateManager, CanvasLayer)

public:
	enum UpdateState {
		STATE_IDLE,
		STATE_CHECKING,
		STATE_UP_TO_DATE,
		STATE_UPDATE_AVAILABLE,
		STATE_DOWNLOADING,
		STATE_READY,
		STATE_FAILED,
	};

	int state = STATE_IDLE;
	String local_version = "0.1.0";
	int local_version_code = 100;
	String remote_version;
	int remote_version_code = 0;
	String remote_title;
	PackedStringArray changelog_lines;
	// Empty when the record offers no pack: the update button then opens the download page.
	String remote_patch_url;
	String remote_patch_size_text;
	String remote_full_download_url;
	// SHA-256 of the offered pack, lowercase hex; a pack is installed only when its bytes match.
	String remote_patch_sha256;

	HTTPRequest *check_http = nullptr;
	HTTPRequest *download_http = nullptr;

	Control *dialog_root = nullptr;
	ColorRect *dim_rect = nullptr;
	PanelContainer *card_panel = nullptr;
	VBoxContainer *content_box = nullptr;
	Label *title_label = nullptr;
	Label *meta_label = nullptr;
	VBoxContainer *changelog_box = nullptr;
	VBoxContainer *progress_box = nullptr;
	ProgressBar *progress_bar = nullptr;
	Label *progress_label = nullptr;
	Button *update_button = nullptr;
	Button *later_button = nullptr;
	Button *website_button = nullptr;
	PanelContainer *toast_panel = nullptr;
	Label *toast_label = nullptr;

	float toast_timer = 0.0f;
	float speed_timer = 0.0f;
	int64_t last_downloaded_bytes = 0;
	float download_speed_kbps = 0.0f;

	// Scene settings: the service's scheme and host without a trailing slash, and the game's web page
	// ending in "/". Only "https://" addresses are ever requested or opened.
	String update_base_url;
	String website_url;

	// Packs put aside in this process; the first gets the number 1.
	static int quarantine_counter;

private:
	// The address each request last asked and the redirects it followed to get there. The engine would
	// follow a redirect to plain http, so its requests follow none and the manager follows only those
	// to https:// addresses.
	String check_address;
	int check_redirects = 0;
	String download_address;
	int download_redirects = 0;

	// Sends p_http on when its answer is a redirect to an https:// address; false (with a warning for a
	// refused redirect) when the completion is to be taken as it is.
	bool _follow_redirect(HTTPRequest *p_http, String &r_address, int &r_redirects, int p_result, int p_response_code, const PackedStringArray &p_headers);
	// The failure path of an install: retry button, both buttons enabled, the toast; nothing is moved.
	void _fail_download();
	// Checks the downloaded pack against the record's digest and as a pack the engine loads, then puts it
	// in place, records and loads it; false, with the installed pack and record as they were, at the first
	// step that fails.
	bool _install_pack();
	// Opens p_url in the browser when it is an https:// address.
	void _open_https(const String &p_url);

	// The dialog's build, in the order its nodes are made: the card, the letter's sheets and what lies on
	// it, the rows of the letter from the top, the toast.
	struct DialogFonts;
	Control *_build_card();
	void _build_letter_sheets(Control *p_letter);
	void _build_letter_marks(Control *p_letter, const DialogFonts &p_fonts);
	void _add_heading_rows(const DialogFonts &p_fonts);
	void _add_meta_row(const DialogFonts &p_fonts);
	void _add_changes_rows(const DialogFonts &p_fonts);
	void _add_progress_row(const DialogFonts &p_fonts);
	void _add_button_row(const DialogFonts &p_fonts);
	void _build_toast(const DialogFonts &p_fonts);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	UpdateManager();

	// Start-up and the check.
	void setup();
	void read_installed_version();
	bool load_local_patch();
	void start_check();
	void _on_check_completed(int p_result, int p_response_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);

	// Download and install.
	void start_download();
	void _on_download_completed(int p_result, int p_response_code, const PackedStringArray &p_headers, const PackedByteArray &p_body);
	void apply_patch_and_restart();
	void update_download_progress();
	// False when the record could not be written whole; the old record is then left as it was.
	bool write_installed_version();

	// The dialog and the toast.
	void build_dialog();
	void show_update_dialog();
	void show_toast(const String &p_text, float p_seconds);
	void dismiss_dialog();
	void open_website();

	// The images of the letter, drawn pixel by pixel.
	static Ref<ImageTexture> make_vignette_texture();
	static Ref<ImageTexture> make_paper_texture();
	static Ref<ImageTexture> make_leaf_texture(bool p_bullet);
	static Ref<ImageTexture> make_tack_texture();
	static Ref<ImageTexture> make_brush_texture();
	static Ref<ImageTexture> make_seal_texture();
	static Ref<FontVariation> make_font_variation(int p_weight, float p_embolden);

	void set_update_base_url(const String &p_url) { update_base_url = p_url; }
	String get_update_base_url() const { return update_base_url; }
	void set_website_url(const String &p_url) { website_url = p_url; }
	String get_website_url() const { return website_url; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::UpdateManager::UpdateState);
