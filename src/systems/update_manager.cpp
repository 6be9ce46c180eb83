#include "systems/update_manager.h"

#include "kit/editor.h"
#include "user_files.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/http_client.hpp>
#include <godot_cpp/classes/http_request.hpp>
#include <godot_cpp/classes/json.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace godot {

int UpdateManager::quarantine_counter = 0;

namespace {

const char *RECORD_PATH = "user://installed_version.json";
const char *PACK_PATH = "user://patch.pck";
const char *TEMP_PACK_PATH = "user://patch_temp.pck";
// The installed pack while a new one takes its place; start-up decides what becomes of a left-over one.
const char *PREVIOUS_PACK_NAME = "patch_previous.pck";
const char *USER_AGENT = "User-Agent: TovryGameClient/1.0";
// As many redirects as the engine's request node follows by default.
constexpr int MAX_REDIRECTS = 8;

bool is_https(const String &p_url) {
	return p_url.begins_with("https://") && p_url.length() > 8;
}

Error send_get(HTTPRequest *p_http, const String &p_url) {
	PackedStringArray headers;
	headers.push_back(USER_AGENT);
	return p_http->request(p_url, headers, HTTPClient::METHOD_GET, String());
}

// Where a redirect answer to a request for p_from sends it: an absolute address, or a path on p_from's
// host. Empty when the answer is no redirect or names no place.
String redirect_target(const String &p_from, int p_response_code, const PackedStringArray &p_headers) {
	if (p_response_code != 301 && p_response_code != 302 && p_response_code != 303 && p_response_code != 307 && p_response_code != 308) {
		return String();
	}
	for (int64_t i = 0; i < p_headers.size(); i++) {
		if (!p_headers[i].to_lower().begins_with("location:")) {
			continue;
		}
		const String target = p_headers[i].substr(9).strip_edges();
		if (!target.begins_with("/") || target.begins_with("//")) {
			return target;
		}
		int64_t host_end = p_from.length();
		for (const char *stop : { "/", "?", "#" }) {
			const int64_t at = p_from.find(stop, 8);
			if (at >= 0 && at < host_end) {
				host_end = at;
			}
		}
		return p_from.substr(0, host_end) + target;
	}
	return String();
}

// Whether p_path holds a resource pack this engine loads: the pack format it reads (2), made by an engine
// no newer than the running one, nothing encrypted, every file lying inside the pack. The engine reads a
// loaded pack's files from its path whenever they are opened, so a download is checked where it lies
// rather than loaded under a name it is about to leave.
bool is_loadable_pack(const String &p_path) {
	constexpr uint32_t MAGIC = 0x43504447; // "GDPC"
	constexpr uint32_t FORMAT_VERSION = 2;
	constexpr uint32_t ENCRYPTED = 1 << 0;
	// Magic, format, major, minor, patch, flags, file base, 16 reserved words, the file count.
	constexpr uint64_t HEADER_BYTES = 6 * 4 + 8 + 16 * 4 + 4;
	// After an entry's path: offset, size, MD5 and flags.
	constexpr uint64_t ENTRY_TAIL_BYTES = 8 + 8 + 16 + 4;

	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		return false;
	}
	const uint64_t length = file->get_length();
	if (length < HEADER_BYTES || file->get_32() != MAGIC || file->get_32() != FORMAT_VERSION) {
		return false;
	}
	const int64_t major = file->get_32();
	const int64_t minor = file->get_32();
	file->get_32(); // patch
	const Dictionary engine = Engine::get_singleton()->get_version_info();
	const int64_t engine_major = engine.get("major", 0);
	const int64_t engine_minor = engine.get("minor", 0);
	if (major > engine_major || (major == engine_major && minor > engine_minor)) {
		return false;
	}
	if (file->get_32() & ENCRYPTED) {
		return false;
	}
	// Offsets relative to the file base and absolute ones agree for a pack that starts the file.
	const uint64_t file_base = file->get_64();
	file->seek(file->get_position() + 16 * 4);
	const uint32_t count = file->get_32();
	for (uint32_t i = 0; i < count; i++) {
		if (length - file->get_position() < 4) {
			return false;
		}
		const uint32_t path_length = file->get_32();
		if (length - file->get_position() < uint64_t(path_length) + ENTRY_TAIL_BYTES) {
			return false;
		}
		file->seek(file->get_position() + path_length);
		const uint64_t offset = file->get_64();
		const uint64_t size = file->get_64();
		file->seek(file->get_position() + 16);
		if (file->get_32() & ENCRYPTED) {
			return false;
		}
		if (file_base > length || offset > length - file_base || size > length - file_base - offset) {
			return false;
		}
	}
	return true;
}

// A whole number from a JSON value (JSON numbers are floats; a text is read as the engine's int()
// reads it), or p_default when the value is missing, not a finite number or out of range.
int64_t json_int(const Variant &p_value, int64_t p_default) {
	switch (p_value.get_type()) {
		case Variant::INT:
			return int64_t(p_value);
		case Variant::FLOAT: {
			const double v = double(p_value);
			if (!std::isfinite(v) || v <= double(std::numeric_limits<int32_t>::min()) - 1.0 || v >= double(std::numeric_limits<int32_t>::max()) + 1.0) {
				return p_default;
			}
			return int64_t(v);
		}
		case Variant::STRING:
			return String(p_value).to_int();
		default:
			return p_default;
	}
}

int clamp_code(int64_t p_code) {
	return int(std::max<int64_t>(std::numeric_limits<int32_t>::min(), std::min<int64_t>(std::numeric_limits<int32_t>::max(), p_code)));
}

// 64 hex digits, lowercased; empty for anything else.
String sha256_of_record(const Variant &p_value) {
	if (p_value.get_type() != Variant::STRING) {
		return String();
	}
	String digest = String(p_value).strip_edges().to_lower();
	if (digest.length() != 64) {
		return String();
	}
	for (int64_t i = 0; i < digest.length(); i++) {
		const char32_t c = digest[i];
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
			return String();
		}
	}
	return digest;
}

// The installed-pack record as a dictionary; empty when missing, unreadable or not a JSON object. One
// that is there but cannot be read counts as existing, and is held so that nothing writes over it.
Dictionary read_record(bool *r_exists = nullptr) {
	PackedByteArray bytes;
	const Error read = read_user_file(RECORD_PATH, bytes);
	if (r_exists) {
		*r_exists = read != ERR_FILE_NOT_FOUND;
	}
	if (read != OK) {
		return Dictionary();
	}
	const Variant parsed = JSON::parse_string(bytes.get_string_from_utf8());
	return parsed.get_type() == Variant::DICTIONARY ? Dictionary(parsed) : Dictionary();
}

// MiB with one decimal, a trailing ".0" dropped, as the engine's number-to-text conversion writes it.
String mb_text(int64_t p_bytes) {
	return String::num(float(p_bytes) / 1048576.0f, 1);
}

} // namespace

UpdateManager::UpdateManager() {
	set_layer(15);
}

void UpdateManager::setup() {
	if (in_editor()) {
		return;
	}
	read_installed_version();
	build_dialog();
	if (OS::get_singleton()->get_environment("VELMO_SHOW_UPDATE") == "1") {
		remote_title = String::utf8("Tovry · 版本速递");
		remote_version = "0.2.1";
		remote_patch_size_text = "86 MB";
		changelog_lines.push_back(String::utf8("湖盆加深到 4.65m，湖里有了鱼群"));
		changelog_lines.push_back(String::utf8("深水自动游泳：空格上浮 / Ctrl 下潜"));
		changelog_lines.push_back(String::utf8("夜间月光会在水面拖出一条银色光路"));
		changelog_lines.push_back(String::utf8("鸭群多了两只小鸭，青蛙会跳进水里"));
		show_update_dialog();
	}
	load_local_patch();

	check_http = memnew(HTTPRequest);
	check_http->set_name("CheckHTTP");
	check_http->set_timeout(4.0);
	check_http->set_max_redirects(0);
	check_http->connect("request_completed", Callable(this, "_on_check_completed"));
	add_child(check_http);

	download_http = memnew(HTTPRequest);
	download_http->set_name("DownloadHTTP");
	download_http->set_use_threads(true);
	download_http->set_max_redirects(0);
	download_http->connect("request_completed", Callable(this, "_on_download_completed"));
	add_child(download_http);

	set_process(true);
	Callable(this, "start_check").call_deferred();
}

void UpdateManager::read_installed_version() {
	const Dictionary record = read_record();
	if (record.has("version_code")) {
		local_version_code = clamp_code(json_int(record["version_code"], local_version_code));
	}
	local_version = "0.2.1";
	local_version_code = std::max(local_version_code, 201);
}

bool UpdateManager::load_local_patch() {
	Ref<DirAccess> dir = DirAccess::open("user://");
	// An install cut short leaves the previous pack beside patch.pck. The record was written last of all:
	// when it vouches for patch.pck the install was finished and the previous pack goes; otherwise the
	// previous pack, which its record still describes, is put back.
	if (dir.is_valid() && dir->file_exists(PREVIOUS_PACK_NAME)) {
		const String recorded = sha256_of_record(read_record().get("sha256", Variant()));
		if (!recorded.is_empty() && dir->file_exists("patch.pck") && FileAccess::get_sha256(PACK_PATH) == recorded) {
			dir->remove(PREVIOUS_PACK_NAME);
		} else {
			dir->rename(PREVIOUS_PACK_NAME, "patch.pck");
		}
	}
	if (!FileAccess::file_exists(PACK_PATH)) {
		return false;
	}
	const Dictionary record = read_record();
	const int64_t installed_code = json_int(record.get("version_code", 0), 0);
	if (installed_code > 200) {
		// The pack must still be the one that was checked at install; anything else is left unloaded.
		const String recorded = sha256_of_record(record.get("sha256", Variant()));
		if (recorded.is_empty() || FileAccess::get_sha256(PACK_PATH) != recorded) {
			return false;
		}
		if (!ProjectSettings::get_singleton()->load_resource_pack(PACK_PATH, true, 0)) {
			return false;
		}
		UtilityFunctions::print(String::utf8("[UpdateManager] 成功加载本地热更新资源包: ") + PACK_PATH);
		return true;
	}
	UtilityFunctions::print(String::utf8("[UpdateManager] 检测到低于本体版本的陈旧补丁包，已跳过加载并隔离: ") + PACK_PATH);
	if (dir.is_valid() && dir->file_exists("patch.pck")) {
		// Packs put aside by earlier runs keep their numbers.
		quarantine_counter++;
		while (dir->file_exists("patch.pck.stale" + itos(quarantine_counter)) || dir->dir_exists("patch.pck.stale" + itos(quarantine_counter))) {
			quarantine_counter++;
		}
		dir->rename("patch.pck", "patch.pck.stale" + itos(quarantine_counter));
	}
	return false;
}

void UpdateManager::start_check() {
	if (OS::get_singleton()->is_debug_build() || in_editor()) {
		UtilityFunctions::print(String::utf8("[UpdateManager] 本地开发/调试环境运行中，跳过启动自动下载更新。"));
		return;
	}
	// Without a secure service address there is nothing to ask.
	if (!check_http || !is_https(update_base_url)) {
		return;
	}
	state = STATE_CHECKING;
	const int64_t now = int64_t(Time::get_singleton()->get_unix_time_from_system());
	check_address = update_base_url + "/update/version.json?t=" + itos(now);
	check_redirects = 0;
	send_get(check_http, check_address);
}

bool UpdateManager::_follow_redirect(HTTPRequest *p_http, String &r_address, int &r_redirects, int p_result, int p_response_code, const PackedStringArray &p_headers) {
	if (p_result != HTTPRequest::RESULT_REDIRECT_LIMIT_REACHED) {
		return false;
	}
	const String target = redirect_target(r_address, p_response_code, p_headers);
	if (!is_https(target) || r_redirects >= MAX_REDIRECTS) {
		UtilityFunctions::push_warning(String::utf8("UpdateManager: ") + r_address + String::utf8(" 重定向到 \"") + target + String::utf8("\"，不跟随（只跟随 https:// 地址，连续最多 ") + itos(MAX_REDIRECTS) + String::utf8(" 次），本次更新取消"));
		return false;
	}
	r_redirects++;
	r_address = target;
	return send_get(p_http, target) == OK;
}

void UpdateManager::_on_check_completed(int p_result, int p_response_code, const PackedStringArray &p_headers, const PackedByteArray &p_body) {
	if (_follow_redirect(check_http, check_address, check_redirects, p_result, p_response_code, p_headers)) {
		return;
	}
	// The record vouches for the pack, so it counts only when it came from a secure address.
	if (p_result != HTTPRequest::RESULT_SUCCESS || p_response_code != 200 || !is_https(check_address)) {
		state = STATE_IDLE;
		return;
	}
	const Variant parsed = JSON::parse_string(p_body.get_string_from_utf8());
	if (parsed.get_type() != Variant::DICTIONARY) {
		state = STATE_IDLE;
		return;
	}
	const Dictionary record = parsed;
	const String download_page = website_url + "#download";

	remote_version = record.has("version") ? String(record["version"]) : local_version;
	remote_version_code = record.has("version_code") ? clamp_code(json_int(record["version_code"], 0)) : local_version_code;
	remote_title = record.has("title") ? String(record["title"]) : String::utf8("全新版本更新");
	const Variant patch_url = record.has("patch_url") ? record["patch_url"] : record.get("download_url", String());
	remote_patch_url = patch_url.get_type() == Variant::STRING ? String(patch_url) : String();
	if (record.has("patch_size")) {
		remote_patch_size_text = String(record["patch_size"]);
	} else if (record.has("size")) {
		const Variant size = record["size"];
		if ((size.get_type() == Variant::INT || size.get_type() == Variant::FLOAT) && std::isfinite(double(size)) && double(size) >= 0.0) {
			remote_patch_size_text = String::num(double(size) / 1048576.0, 1) + " MB";
		}
	}
	const Variant full_url = record.get("full_download_url", Variant());
	remote_full_download_url = full_url.get_type() == Variant::STRING && is_https(String(full_url)) ? String(full_url) : download_page;
	changelog_lines.clear();
	const Variant changelog = record.get("changelog", Variant());
	if (changelog.get_type() == Variant::ARRAY) {
		const Array lines = changelog;
		for (int64_t i = 0; i < lines.size(); i++) {
			changelog_lines.push_back(String(lines[i]));
		}
	}
	remote_patch_sha256 = sha256_of_record(record.get("sha256", Variant()));
	// A pack is offered only over https and with a digest to check it against.
	if (!is_https(remote_patch_url) || remote_patch_sha256.is_empty()) {
		remote_patch_url = String();
	}

	if (remote_version_code > local_version_code) {
		state = STATE_UPDATE_AVAILABLE;
		if (dialog_root) {
			show_update_dialog();
		}
	} else {
		state = STATE_UP_TO_DATE;
		show_toast(String::utf8("🌿 已是最新版本 (v") + local_version + ")", 2.2f);
	}
}

void UpdateManager::start_download() {
	if (remote_patch_url.is_empty()) {
		_open_https(remote_full_download_url.is_empty() ? website_url : remote_full_download_url);
		return;
	}
	state = STATE_DOWNLOADING;
	if (update_button) {
		update_button->set_disabled(true);
		update_button->set_text(String::utf8("正在下载补丁..."));
	}
	if (later_button) {
		later_button->set_disabled(true);
	}
	if (progress_box) {
		progress_box->show();
	}
	speed_timer = 0.0f;
	last_downloaded_bytes = 0;
	if (!download_http) {
		return;
	}
	download_http->set_download_file(OS::get_singleton()->get_user_data_dir() + "/patch_temp.pck");
	download_address = remote_patch_url;
	download_redirects = 0;
	send_get(download_http, download_address);
}

void UpdateManager::update_download_progress() {
	if (!download_http) {
		return;
	}
	const int64_t downloaded = download_http->get_downloaded_bytes();
	const int64_t total = download_http->get_body_size();
	speed_timer += float(get_process_delta_time());
	if (speed_timer >= 0.5f) {
		download_speed_kbps = float(downloaded - last_downloaded_bytes) / speed_timer / 1024.0f;
		last_downloaded_bytes = downloaded;
		speed_timer = 0.0f;
	}
	if (!progress_label) {
		return;
	}
	if (total <= 0) {
		progress_label->set_text(String::utf8("已下载 ") + mb_text(downloaded) + " MB");
		return;
	}
	if (progress_bar) {
		progress_bar->set_value(double(downloaded) / double(total) * 100.0);
	}
	String speed;
	if (download_speed_kbps > 1024.0f) {
		speed = String::num(download_speed_kbps / 1024.0f, 1) + " MB/s";
	} else {
		speed = itos(int64_t(download_speed_kbps)) + " KB/s";
	}
	progress_label->set_text(mb_text(downloaded) + " MB / " + mb_text(total) + " MB" + String::utf8("  ·  ") + speed);
}

void UpdateManager::_fail_download() {
	state = STATE_FAILED;
	if (update_button) {
		update_button->set_disabled(false);
		update_button->set_text(String::utf8("重试下载"));
	}
	if (later_button) {
		later_button->set_disabled(false);
	}
	show_toast(String::utf8("❌ 下载中断，请检查网络或前往官网"), 4.0f);
}

bool UpdateManager::write_installed_version() {
	Dictionary record;
	record["version"] = remote_version;
	record["version_code"] = remote_version_code;
	record["updated_at"] = Time::get_singleton()->get_datetime_string_from_system(false, true);
	record["sha256"] = remote_patch_sha256;
	const String text = JSON::stringify(record, "\t", true, false);

	bool exists = false;
	if (read_record(&exists).is_empty() && exists) {
		// A damaged record is kept for inspection rather than silently overwritten.
		set_aside_unreadable(RECORD_PATH);
	}
	return save_bytes_atomically(text.to_utf8_buffer(), RECORD_PATH) == OK;
}

bool UpdateManager::_install_pack() {
	if (remote_patch_sha256.is_empty() || FileAccess::get_sha256(TEMP_PACK_PATH) != remote_patch_sha256) {
		return false;
	}
	if (!is_loadable_pack(TEMP_PACK_PATH)) {
		UtilityFunctions::push_warning(String::utf8("UpdateManager: 下载的补丁包校验通过，但不是本引擎能加载的资源包，已安装的补丁包和版本记录保持不变"));
		return false;
	}
	Ref<DirAccess> dir = DirAccess::open("user://");
	// A previous pack still standing aside belongs to an install this run could not undo; start-up sorts it.
	if (dir.is_null() || dir->file_exists(PREVIOUS_PACK_NAME)) {
		return false;
	}
	// The old pack steps aside, the new one takes its place, and the record written last makes the install
	// count: until then start-up puts the old pack back, since the record still describes it.
	const bool had_pack = dir->file_exists("patch.pck");
	PackedByteArray old_record;
	const Error record_read = read_user_file(RECORD_PATH, old_record);
	// A record that is there but cannot be read is held and could be neither replaced nor put back.
	if (record_read != OK && record_read != ERR_FILE_NOT_FOUND) {
		return false;
	}
	const bool had_record = record_read == OK;
	if (had_pack && dir->rename("patch.pck", PREVIOUS_PACK_NAME) != OK) {
		return false;
	}
	const auto put_old_pack_back = [&]() {
		dir->rename("patch.pck", "patch_temp.pck");
		if (had_pack) {
			dir->rename(PREVIOUS_PACK_NAME, "patch.pck");
		}
	};
	if (dir->rename("patch_temp.pck", "patch.pck") != OK) {
		if (had_pack) {
			dir->rename(PREVIOUS_PACK_NAME, "patch.pck");
		}
		return false;
	}
	if (!write_installed_version()) {
		put_old_pack_back();
		return false;
	}
	if (!ProjectSettings::get_singleton()->load_resource_pack(PACK_PATH, true, 0)) {
		// The record goes back first; should that fail, the new pack stays with the record that names it.
		const bool record_back = had_record ? save_bytes_atomically(old_record, RECORD_PATH) == OK : dir->remove("installed_version.json") == OK;
		if (record_back) {
			put_old_pack_back();
		}
		return false;
	}
	if (had_pack) {
		dir->remove(PREVIOUS_PACK_NAME);
	}
	local_version = remote_version;
	local_version_code = remote_version_code;
	return true;
}

void UpdateManager::_on_download_completed(int p_result, int p_response_code, const PackedStringArray &p_headers, const PackedByteArray &) {
	if (_follow_redirect(download_http, download_address, download_redirects, p_result, p_response_code, p_headers)) {
		return;
	}
	if (p_result != HTTPRequest::RESULT_SUCCESS || p_response_code != 200 || !is_https(download_address) || !_install_pack()) {
		_fail_download();
		return;
	}
	state = STATE_READY;
	if (progress_bar) {
		progress_bar->set_value(100.0);
	}
	if (progress_label) {
		progress_label->set_text(String::utf8("🌿 补丁已就绪！全新内容已无缝注入生效"));
	}
	if (update_button) {
		update_button->set_disabled(false);
		update_button->set_text(String::utf8("进入游戏"));
		const Callable download(this, "start_download");
		const Callable apply(this, "apply_patch_and_restart");
		if (update_button->is_connected("pressed", download)) {
			update_button->disconnect("pressed", download);
		}
		if (!update_button->is_connected("pressed", apply)) {
			update_button->connect("pressed", apply);
		}
	}
	if (later_button) {
		later_button->hide();
	}
}

void UpdateManager::apply_patch_and_restart() {
	if (state != STATE_READY) {
		return;
	}
	if (dialog_root) {
		dialog_root->hide();
	}
	show_toast(String::utf8("🌸 欢迎体验全新版本！"), 3.0f);
}

void UpdateManager::_open_https(const String &p_url) {
	if (is_https(p_url)) {
		OS::get_singleton()->shell_open(p_url);
	}
}

void UpdateManager::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			setup();
		} break;
		case NOTIFICATION_PROCESS: {
			if (state == STATE_DOWNLOADING) {
				update_download_progress();
			}
			if (toast_panel && toast_panel->is_visible()) {
				toast_timer -= float(get_process_delta_time());
				if (toast_timer <= 0.0f) {
					toast_panel->hide();
				}
			}
		} break;
		default:
			break;
	}
}

void UpdateManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start_check"), &UpdateManager::start_check);
	ClassDB::bind_method(D_METHOD("_on_check_completed", "result", "response_code", "headers", "body"), &UpdateManager::_on_check_completed);
	ClassDB::bind_method(D_METHOD("start_download"), &UpdateManager::start_download);
	ClassDB::bind_method(D_METHOD("_on_download_completed", "result", "response_code", "headers", "body"), &UpdateManager::_on_download_completed);
	ClassDB::bind_method(D_METHOD("apply_patch_and_restart"), &UpdateManager::apply_patch_and_restart);
	ClassDB::bind_method(D_METHOD("dismiss_dialog"), &UpdateManager::dismiss_dialog);
	ClassDB::bind_method(D_METHOD("open_website"), &UpdateManager::open_website);
	ClassDB::bind_method(D_METHOD("set_update_base_url", "url"), &UpdateManager::set_update_base_url);
	ClassDB::bind_method(D_METHOD("get_update_base_url"), &UpdateManager::get_update_base_url);
	ClassDB::bind_method(D_METHOD("set_website_url", "url"), &UpdateManager::set_website_url);
	ClassDB::bind_method(D_METHOD("get_website_url"), &UpdateManager::get_website_url);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "update_base_url"), "set_update_base_url", "get_update_base_url");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "website_url"), "set_website_url", "get_website_url");
}

} // namespace godot
