/*
 * Runs the ship-building quest from the dock: the first interaction starts it and reveals the
 * parts, picking parts up fills the carried count, and the next interaction at the dock installs
 * them all. The installed count alone decides the stage, which in turn decides which ship sections
 * show. Carried plus installed equals the number of taken parts, and collecting, installing and
 * loading all keep it so. Once all 32 are installed, interacting starts the departure instead.
 * Saving writes the started flag, the taken mask and the installed count, and loading works out
 * the rest.
 */
#include "props/ship_quest.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "props/ship_part.h"
#include "world/terrain_builder.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

#include <algorithm>
#include <cstdint>

namespace godot {

// In section order: the section sizes 7, 8, 5, 5, 3 and 4 add up to the stage thresholds.
const ShipQuest::PartInfo ShipQuest::PARTS[PART_COUNT] = {
	{ "龙骨木·前", 12.9f, 3.2f, 0 },
	{ "龙骨木·后", 13.6f, 4.1f, 0 },
	{ "肋材·一", 16.9f, 6.8f, 0 },
	{ "肋材·二", 7.0f, 6.4f, 0 },
	{ "肋材·三", 10.8f, 3.0f, 0 },
	{ "肋材·四", 15.2f, 3.6f, 0 },
	{ "船首柱", 8.0f, 4.0f, 0 },
	{ "船板·一", 6.2f, 15.2f, 1 },
	{ "船板·二", 7.0f, 16.2f, 1 },
	{ "船板·三", 5.6f, 14.0f, 1 },
	{ "船板·四", 5.2f, 13.0f, 1 },
	{ "船板·五", -4.2f, -12.2f, 1 },
	{ "船板·六", -11.6f, -16.2f, 1 },
	{ "船板·七", -12.8f, -12.8f, 1 },
	{ "船板·八", -1.2f, -16.4f, 1 },
	{ "甲板板·一", 76.0f, 84.0f, 1 },
	{ "甲板板·二", 84.0f, 74.0f, 1 },
	{ "甲板板·三", 68.0f, 88.0f, 1 },
	{ "甲板板·四", 90.0f, 70.0f, 1 },
	{ "舱门", 80.0f, 64.0f, 1 },
	{ "主桅", -52.0f, 64.0f, 3 },
	{ "横桁·一", -58.0f, 52.0f, 3 },
	{ "横桁·二", -88.0f, 62.0f, 3 },
	{ "缆绳·一", -98.0f, 52.0f, 2 },
	{ "缆绳·二", -110.0f, 46.0f, 2 },
	{ "帆布·一", -132.0f, 23.0f, 2 },
	{ "帆布·二", -150.0f, 12.0f, 2 },
	{ "帆索", -101.0f, 14.0f, 2 },
	{ "舵轮", -140.0f, -26.0f, 4 },
	{ "尾舵", -146.0f, -32.0f, 1 },
	{ "罗盘", -152.0f, -40.0f, 4 },
	{ "船灯", -64.0f, 76.0f, 5 },
};

// Indexed by the current stage, so the entry names the section still being filled: at stage 0 it
// is the first one.
const char *const ShipQuest::SECTION_NAMES[STAGE_COMPLETE] = {
	"龙骨与肋材",
	"船壳木板",
	"甲板与舱室",
	"桅杆与横桁",
	"船帆与绳索",
	"舵轮与船灯",
};

const char *const ShipQuest::SECTION_REGIONS[STAGE_COMPLETE] = {
	"木屋院子",
	"湖边与木屋南面",
	"瀑布一带",
	"西岸河滩",
	"长河两岸",
	"入海口的滩上",
};

namespace {

// The first field, the mask and the installed count.
constexpr int SAVE_FIELDS = 3;
// A count with more significant digits than this is cut there before conversion: it keeps its sign and
// stays far above any real count, and the 64-bit conversion never overflows.
constexpr int COUNT_DIGITS_KEPT = 18;

// Leading zeros are not counted as significant, so "007" has one significant digit and is
// converted whole. A number of 25 digits is cut after its 18th.
int64_t read_count(const String &p_field) {
	int significant = 0;
	for (int64_t i = 0; i < p_field.length(); i++) {
		const char32_t c = p_field[i];
		if (c == U'.') {
			break;
		}
		if (c >= U'0' && c <= U'9' && (significant > 0 || c != U'0')) {
			significant++;
			if (significant == COUNT_DIGITS_KEPT) {
				return p_field.substr(0, i + 1).to_int();
			}
		}
	}
	return p_field.to_int();
}

} // namespace

// Each limit is one below a running total of the section sizes: 7, 15, 20, 25, 28 and 32. With 14
// installed the stage is 1, and the 15th part raises it to 2. A change to the sections in PARTS
// must be matched here.
int32_t ShipQuest::stage_for_installed(int32_t p_installed) {
	if (p_installed <= 6) {
		return 0;
	}
	if (p_installed <= 14) {
		return 1;
	}
	if (p_installed <= 19) {
		return 2;
	}
	if (p_installed <= 24) {
		return 3;
	}
	if (p_installed <= 27) {
		return 4;
	}
	if (p_installed <= 31) {
		return 5;
	}
	return STAGE_COMPLETE;
}

void ShipQuest::_play_part_sound(const Ref<AudioStream> &p_stream, const Vector3 &p_where) {
	// Sounds are optional: a null stream, or a call before READY has made the player, is silent.
	// One player serves both sounds, so a new one takes over from the last.
	if (!part_sfx || p_stream.is_null()) {
		return;
	}
	part_sfx->set_global_position(p_where);
	part_sfx->set_stream(p_stream);
	part_sfx->play(0.0f);
}

float ShipQuest::_ground_height(float p_x, float p_z) const {
	const TerrainBuilder *ground = terrain.get();
	// Without terrain the ground counts as height 0, so parts can still be placed.
	return ground ? ground->height_at(p_x, p_z) : 0.0f;
}

void ShipQuest::_bind_methods() {
	bind_interactable_operations<ShipQuest>();
	ClassDB::bind_method(D_METHOD("is_started"), &ShipQuest::is_started);
	ClassDB::bind_method(D_METHOD("is_complete"), &ShipQuest::is_complete);
	ClassDB::bind_method(D_METHOD("is_departing"), &ShipQuest::is_departing);
	ClassDB::bind_method(D_METHOD("get_part_count"), &ShipQuest::get_part_count);
	ClassDB::bind_method(D_METHOD("get_carried"), &ShipQuest::get_carried);
	ClassDB::bind_method(D_METHOD("get_installed"), &ShipQuest::get_installed);
	ClassDB::bind_method(D_METHOD("get_stage"), &ShipQuest::get_stage);
	ClassDB::bind_method(D_METHOD("is_part_taken", "index"), &ShipQuest::is_part_taken);
	ClassDB::bind_method(D_METHOD("get_parts_visible"), &ShipQuest::get_parts_visible);
	// The save system keeps the quest through these two, by name.
	ClassDB::bind_method(D_METHOD("get_save_string"), &ShipQuest::get_save_string);
	ClassDB::bind_method(D_METHOD("apply_save_string", "text"), &ShipQuest::apply_save_string);
}

void ShipQuest::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			toon_shader = load_toon_shader();
			// The terrain has to be found first, because both the dock's own height and every
			// spawn_part call read it.
			terrain.set(find_from_root<TerrainBuilder>(this, "Terrain"));
			if (const TerrainBuilder *ground = terrain.get()) {
				Vector3 position = get_global_position();
				position.y = ground->height_at(position.x, position.z);
				set_global_position(position);
			}
			build_scaffold();
			build_ship();
			for (int32_t i = 0; i < PART_COUNT; i++) {
				spawn_part(i);
			}
			// Sets the starting stage without an announcement, as nothing has just been finished.
			update_stage(false);
			build_tracker_ui();
			build_departure_ui();
			pickup_stream = load_optional_sound("res://assets/audio/organic_chime.mp3");
			install_stream = load_optional_sound("res://assets/audio/goal_shimmer.mp3");
			part_sfx = memnew(AudioStreamPlayer3D);
			part_sfx->set_name("PartSfx");
			part_sfx->set_bus("SFX");
			part_sfx->set_volume_db(-4.0f);
			part_sfx->set_unit_size(6.0f);
			part_sfx->set_max_distance(36.0f);
			add_child(part_sfx);
			refresh_tracker();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			const float delta = float(get_process_delta_time());
			timer += delta;
			// The hint appears at most once, and not at all if the quest has started before the
			// delay is over.
			if (!started && !intro_hint_shown && timer > INTRO_HINT_DELAY) {
				intro_hint_shown = true;
				quest_flash(String::utf8("听说西边河口的旧船坞里，停着一条没造完的船"));
			}
			if (departing) {
				advance_departure(delta);
			}
		} break;
		default:
			break;
	}
}

// The tests follow the same order as interact and install_or_depart, so the text names what the
// key will do; keep them in step.
String ShipQuest::get_prompt() const {
	if (!started) {
		return String::utf8("按 E 看看旧船图");
	}
	if (complete) {
		return String::utf8("按 E 登船出发");
	}
	if (carried > 0) {
		return String::utf8("按 E 安装零件（") + String::num_int64(carried) + String::utf8("）");
	}
	return String::utf8("按 E 查看船坞进度");
}

Vector3 ShipQuest::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 1.6f, 0.0f);
}

float ShipQuest::get_interact_distance() const {
	return 3.8f;
}

bool ShipQuest::requires_line_of_sight() const {
	return false;
}

void ShipQuest::interact(const Vector3 &) {
	// The press that starts the quest does nothing else; installing or departing takes a later
	// press.
	if (started) {
		install_or_depart();
		return;
	}
	started = true;
	for (ShipPart *part : parts) {
		if (part) {
			part->set_visible(true);
		}
	}
	refresh_tracker();
	quest_flash(String::utf8("主线开始 ·「离岸」\n在岛上找回 32 个船件，把大船重新拼起来"));
}

void ShipQuest::install_or_depart() {
	if (complete) {
		start_departure();
		return;
	}
	if (carried > 0) {
		// Kept aside because carried is cleared before the message shows the number. With 5
		// installed and 3 carried, installed becomes 8 and the stage goes from 0 to 1.
		const int32_t count = carried;
		installed += count;
		carried = 0;
		_play_part_sound(install_stream, get_interact_pos());
		update_stage(true);
		refresh_tracker();
		quest_flash(String::utf8("装上了 ") + String::num_int64(count) + String::utf8(" 个船件 · 已装 ") + String::num_int64(installed) + " / 32");
		return;
	}
	// Not complete, so the stage is at most 5 and names a section.
	quest_flash(String::utf8("还缺零件 · 下一段是「") + String::utf8(SECTION_NAMES[std::min(stage, STAGE_COMPLETE - 1)]) + String::utf8("」"));
}

void ShipQuest::collect_part(int32_t p_index) {
	// Every pickup passes this check, so a part cannot be counted twice and nothing can be
	// collected before the start or after completion.
	if (!started || complete || departing || p_index < 0 || p_index >= PART_COUNT || taken[size_t(p_index)]) {
		return;
	}
	taken[size_t(p_index)] = true;
	if (ShipPart *part = parts[size_t(p_index)]) {
		// The position is read from the part, so the sound comes from where it lay and not from
		// the dock.
		_play_part_sound(pickup_stream, part->get_global_position());
		part->set_visible(false);
	}
	carried += 1;
	refresh_tracker();
	quest_flash(String::utf8("找到「") + String::utf8(PARTS[p_index].name) + String::utf8("」· 带回旧船坞安装"));
}

// Raises complete but never clears it; apply_save_string assigns it before calling here.
void ShipQuest::update_stage(bool p_announce) {
	stage = stage_for_installed(installed);
	// The first section's node shows even at stage 0, while the others wait for their stage: 20
	// installed parts make stage 3 and show nodes 1 to 3.
	if (stage_nodes[1]) {
		stage_nodes[1]->set_visible(true);
	}
	for (int n = 2; n <= STAGE_COMPLETE; n++) {
		if (stage_nodes[size_t(n)]) {
			stage_nodes[size_t(n)]->set_visible(stage >= n);
		}
	}
	if (installed > PART_COUNT - 1) {
		complete = true;
		if (scaffold) {
			scaffold->set_visible(false);
		}
		if (p_announce) {
			quest_flash(String::utf8("大船造好了 ·「Tovry」\n按 E 登船，向湖心出发"));
		}
	}
}

void ShipQuest::quest_flash(const String &p_text) {
	flash_hint(this, p_text, MESSAGE_SECONDS, Lookup::FROM_ROOT);
}

// The carried count is not stored, since it is the taken parts minus the installed ones. A started
// quest with the first three parts taken and one installed gives "1|", then 111 and 29 zeros, then
// "|1".
String ShipQuest::get_save_string() const {
	String mask;
	for (bool part_taken : taken) {
		mask += part_taken ? "1" : "0";
	}
	return String(started ? "1" : "0") + "|" + mask + "|" + String::num_int64(installed);
}

void ShipQuest::apply_save_string(const String &p_text) {
	const PackedStringArray fields = p_text.split("|", true);
	// Text of any other shape is refused before a field is touched, so the current progress stays.
	if (fields.size() != SAVE_FIELDS || fields[1].length() != PART_COUNT) {
		return;
	}
	const String &mask = fields[1];
	int32_t taken_count = 0;
	for (int i = 0; i < PART_COUNT; i++) {
		taken[size_t(i)] = mask[i] == U'1';
		taken_count += taken[size_t(i)] ? 1 : 0;
	}
	// The mask wins over the count; the comparison runs in 64 bits so that no count narrows on the way.
	const int64_t count = read_count(fields[2]);
	if (count < 0) {
		installed = 0;
	} else {
		// More parts cannot be installed than were taken: with 5 taken, a count of 9 becomes 5
		// with none carried, and a count of 3 leaves 2 carried. The limit also makes the narrowing
		// to 32 bits exact.
		installed = int32_t(std::min<int64_t>(count, taken_count));
	}
	carried = taken_count - installed;
	complete = installed >= PART_COUNT;
	// A taken part implies a started quest, even if the first field says otherwise; without this
	// those parts would be carried in a quest that had not begun.
	started = taken_count > 0 || fields[0] == "1" || installed > 0;
	departing = false;
	for (int i = 0; i < PART_COUNT; i++) {
		if (ShipPart *part = parts[size_t(i)]) {
			// Recomputed for every part, so loading can bring back a part collected since the save
			// as well as hide a taken one.
			part->set_visible(started && !taken[size_t(i)] && !complete);
		}
	}
	update_stage(false);
	refresh_tracker();
}

bool ShipQuest::is_part_taken(int32_t p_index) const {
	// The range is tested first, so an index outside the table reads as not taken instead of
	// reaching past the array.
	return p_index >= 0 && p_index < PART_COUNT && taken[size_t(p_index)];
}

int32_t ShipQuest::get_parts_visible() const {
	int32_t count = 0;
	for (const ShipPart *part : parts) {
		count += part && part->is_visible() ? 1 : 0;
	}
	return count;
}

void ShipQuest::spawn_part(int32_t p_index) {
	if (p_index < 0 || p_index >= PART_COUNT) {
		return;
	}
	const PartInfo &info = PARTS[p_index];
	const float height = _ground_height(info.x, info.z);
	ShipPart *part = memnew(ShipPart);
	part->set_name(String("Part") + String::num_int64(p_index));
	// Set up before add_child, so the model and marker exist by the time the part enters the tree.
	part->setup(this, p_index, String::utf8(info.name), info.kind);
	add_child(part);
	// The global position needs the part in the tree, so it comes after add_child.
	part->set_global_position(Vector3(info.x, height + PART_LIFT, info.z));
	// Hidden until interact starts the quest or a loaded save shows the part.
	part->set_visible(false);
	parts[size_t(p_index)] = part;
}

} // namespace godot
