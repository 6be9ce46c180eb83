/*
 * Keeps the ordered list of audio buses with their settings and effects, and answers queries from
 * it without producing sound. Buses are addressed by index, and an index shifts when a bus before
 * it is added, removed or moved; sends refer to buses by name instead. Bus 0 is always "Master":
 * it cannot be removed, moved or renamed, and no other bus can go before it. Names are kept unique
 * by passing new ones through _free_name(). Changes to the list emit bus_layout_changed and
 * renames emit bus_renamed, while the other setters change their value silently.
 */
#include <godot_cpp/classes/audio_effect.hpp>
#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>

namespace godot {

namespace {

// No mixing runs, so every meter stays at the engine's floor.
constexpr float MIN_PEAK_DB = -200.0f;

} // namespace

// The instance is created on the first call and nothing here deletes it, so the pointer can be
// kept.
AudioServer *AudioServer::get_singleton() {
	static AudioServer *singleton = memnew(AudioServer);
	return singleton;
}

AudioServer::AudioServer() {
	_standin_reset();
}

AudioServer::~AudioServer() = default;

// Returns to a single master bus at normal speed. The constructor runs it too, so the list is
// never empty once the server exists. No signal is emitted, so listeners do not learn of the
// change.
void AudioServer::_standin_reset() {
	_buses.clear();
	Bus master;
	master.name = "Master";
	_buses.push_back(master);
	_playback_speed_scale = 1.0f;
}

// Looks only at the buses with an index below p_before, which must not exceed the size of the
// list.
bool AudioServer::_name_taken(const String &p_name, int p_before) const {
	for (int i = 0; i < p_before; i++) {
		if (_buses[size_t(i)].name == p_name) {
			return true;
		}
	}
	return false;
}

// p_base, or p_base followed by " 2", " 3"… until no bus before p_before carries the name.
String AudioServer::_free_name(const String &p_base, int p_before) const {
	String attempt = p_base;
	// Ends after at most p_before + 1 attempts, since that many buses cannot hold more names. With
	// "New Bus" and "New Bus 2" taken, the result is "New Bus 3".
	for (int64_t n = 2; _name_taken(attempt, p_before); n++) {
		attempt = p_base + " " + String::num_int64(n);
	}
	return attempt;
}

void AudioServer::set_bus_count(int32_t p_amount) {
	ERR_FAIL_COND(p_amount < 1);
	// The index check refuses 256 itself, so the largest count accepted is 255.
	ERR_FAIL_INDEX(p_amount, 256);
	const int32_t before = get_bus_count();
	// Shrinking drops buses from the end, and as the amount is at least 1 the master bus stays.
	_buses.resize(size_t(p_amount));
	for (int32_t i = before; i < p_amount; i++) {
		Bus &bus = _buses[size_t(i)];
		bus = Bus();
		// Only the buses before i have their final names at this point. Growing a fresh layout
		// from 1 to 3 yields "New Bus" and then "New Bus 2".
		bus.name = _free_name("New Bus", i);
		bus.send = StringName("Master");
	}
	// Emitted even when the amount equals the old count.
	emit_signal("bus_layout_changed");
}

int32_t AudioServer::get_bus_count() const {
	return int32_t(_buses.size());
}

// The buses behind the removed one move down by one index. A bus that sent to it keeps the old
// name in its send.
void AudioServer::remove_bus(int32_t p_index) {
	ERR_FAIL_INDEX(p_index, get_bus_count());
	ERR_FAIL_COND(p_index == 0);
	_buses.erase(_buses.begin() + p_index);
	emit_signal("bus_layout_changed");
}

void AudioServer::add_bus(int32_t p_at_position) {
	// From here on, -1 means append. With three buses, 0 becomes 1, while 3 or more becomes -1;
	// other negative values also append.
	if (p_at_position >= get_bus_count()) {
		p_at_position = -1;
	} else if (p_at_position == 0) {
		// Nothing goes before the master bus.
		p_at_position = get_bus_count() > 1 ? 1 : -1;
	}
	Bus bus;
	// Chosen before the insertion, so the whole list is searched and the new bus does not clash
	// with itself.
	bus.name = _free_name("New Bus", get_bus_count());
	bus.send = StringName("Master");
	if (p_at_position < 0) {
		_buses.push_back(bus);
	} else {
		_buses.insert(_buses.begin() + p_at_position, bus);
	}
	emit_signal("bus_layout_changed");
}

// p_to_index is counted in the list as it is before the move: the bus ends up in front of the one
// that stood there. The count itself, or -1, moves it to the end. From Master, A, B, C, moving 1
// to 3 gives Master, B, A, C, and moving 3 to 1 gives Master, C, A, B.
void AudioServer::move_bus(int32_t p_index, int32_t p_to_index) {
	ERR_FAIL_COND(p_index < 1 || p_index >= get_bus_count());
	ERR_FAIL_COND(p_to_index != -1 && (p_to_index < 1 || p_to_index > get_bus_count()));
	if (p_index == p_to_index) {
		return;
	}
	// A copy, since the erase below destroys the element.
	const Bus bus = _buses[size_t(p_index)];
	_buses.erase(_buses.begin() + p_index);
	if (p_to_index == -1) {
		_buses.push_back(bus);
	} else {
		// Erasing an earlier bus has shifted the target down by one, hence the - 1 when moving
		// towards the end.
		_buses.insert(_buses.begin() + (p_to_index < p_index ? p_to_index : p_to_index - 1), bus);
	}
	emit_signal("bus_layout_changed");
}

void AudioServer::set_bus_name(int32_t p_bus_idx, const String &p_name) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	if (p_bus_idx == 0 && p_name != String("Master")) {
		// The first bus is always the master bus.
		return;
	}
	// Copied because the signal below still needs the old name after the bus has taken the new
	// one.
	const String old_name = _buses[size_t(p_bus_idx)].name;
	if (old_name == p_name) {
		return;
	}
	// The result may differ from p_name. The bus's own current name also counts as taken: renaming
	// "Music 2" to "Music" while another bus is called "Music" gives "Music 3".
	const String name = _free_name(p_name, get_bus_count());
	_buses[size_t(p_bus_idx)].name = name;
	emit_signal("bus_renamed", p_bus_idx, StringName(old_name), StringName(name));
}

String AudioServer::get_bus_name(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), String());
	return _buses[size_t(p_bus_idx)].name;
}

// Returns the index of the bus with that name, or -1 if there is none. The index holds only until
// the layout next changes.
int32_t AudioServer::get_bus_index(const StringName &p_bus_name) const {
	const String name = p_bus_name;
	for (size_t i = 0; i < _buses.size(); i++) {
		if (_buses[i].name == name) {
			return int32_t(i);
		}
	}
	return -1;
}

int32_t AudioServer::get_bus_channels(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), 0);
	// One stereo pair.
	return 1;
}

void AudioServer::set_bus_volume_db(int32_t p_bus_idx, double p_volume_db) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	// Stored as float without clamping, so the getter may return a slightly rounded value.
	_buses[size_t(p_bus_idx)].volume_db = float(p_volume_db);
}

double AudioServer::get_bus_volume_db(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), 0.0f);
	return _buses[size_t(p_bus_idx)].volume_db;
}

void AudioServer::set_bus_send(int32_t p_bus_idx, const StringName &p_send) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	// The name is not looked up, so a send can be set before the bus it names exists.
	_buses[size_t(p_bus_idx)].send = p_send;
}

StringName AudioServer::get_bus_send(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), StringName());
	return _buses[size_t(p_bus_idx)].send;
}

void AudioServer::set_bus_solo(int32_t p_bus_idx, bool p_enable) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	_buses[size_t(p_bus_idx)].solo = p_enable;
}

bool AudioServer::is_bus_solo(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), false);
	return _buses[size_t(p_bus_idx)].solo;
}

void AudioServer::set_bus_mute(int32_t p_bus_idx, bool p_enable) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	_buses[size_t(p_bus_idx)].mute = p_enable;
}

bool AudioServer::is_bus_mute(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), false);
	return _buses[size_t(p_bus_idx)].mute;
}

void AudioServer::set_bus_bypass_effects(int32_t p_bus_idx, bool p_enable) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	_buses[size_t(p_bus_idx)].bypass = p_enable;
}

bool AudioServer::is_bus_bypassing_effects(int32_t p_bus_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), false);
	return _buses[size_t(p_bus_idx)].bypass;
}

// Inserts in front of the effect at p_at_position, or appends when the position is negative or
// past the last effect. With two effects, 1 puts the new one between them and 2 puts it last.
void AudioServer::add_bus_effect(int32_t p_bus_idx, const Ref<AudioEffect> &p_effect, int32_t p_at_position) {
	ERR_FAIL_COND(p_effect.is_null());
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	// A reference into the bus, so the edits below change the stored chain. It is taken after the
	// index check, as the vector does no checking of its own.
	std::vector<Effect> &effects = _buses[size_t(p_bus_idx)].effects;
	Effect fx;
	// Held by reference: changing the effect afterwards changes the bus.
	fx.effect = p_effect;
	if (p_at_position < 0 || size_t(p_at_position) >= effects.size()) {
		effects.push_back(fx);
	} else {
		effects.insert(effects.begin() + p_at_position, fx);
	}
}

void AudioServer::remove_bus_effect(int32_t p_bus_idx, int32_t p_effect_idx) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	std::vector<Effect> &effects = _buses[size_t(p_bus_idx)].effects;
	ERR_FAIL_INDEX(p_effect_idx, int64_t(effects.size()));
	// Later effects move down by one, so indices kept from before the call no longer match.
	effects.erase(effects.begin() + p_effect_idx);
}

int32_t AudioServer::get_bus_effect_count(int32_t p_bus_idx) {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), 0);
	return int32_t(_buses[size_t(p_bus_idx)].effects.size());
}

// A bad bus or effect index reports an error and gives a null reference, which callers have to
// expect.
Ref<AudioEffect> AudioServer::get_bus_effect(int32_t p_bus_idx, int32_t p_effect_idx) {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), Ref<AudioEffect>());
	const std::vector<Effect> &effects = _buses[size_t(p_bus_idx)].effects;
	ERR_FAIL_INDEX_V(p_effect_idx, int64_t(effects.size()), Ref<AudioEffect>());
	return effects[size_t(p_effect_idx)].effect;
}

void AudioServer::swap_bus_effects(int32_t p_bus_idx, int32_t p_effect_idx, int32_t p_by_effect_idx) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	std::vector<Effect> &effects = _buses[size_t(p_bus_idx)].effects;
	ERR_FAIL_INDEX(p_effect_idx, int64_t(effects.size()));
	ERR_FAIL_INDEX(p_by_effect_idx, int64_t(effects.size()));
	// Whole entries change places, so each effect takes its enabled flag along.
	std::swap(effects[size_t(p_effect_idx)], effects[size_t(p_by_effect_idx)]);
}

void AudioServer::set_bus_effect_enabled(int32_t p_bus_idx, int32_t p_effect_idx, bool p_enabled) {
	ERR_FAIL_INDEX(p_bus_idx, get_bus_count());
	std::vector<Effect> &effects = _buses[size_t(p_bus_idx)].effects;
	ERR_FAIL_INDEX(p_effect_idx, int64_t(effects.size()));
	effects[size_t(p_effect_idx)].enabled = p_enabled;
}

bool AudioServer::is_bus_effect_enabled(int32_t p_bus_idx, int32_t p_effect_idx) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), false);
	const std::vector<Effect> &effects = _buses[size_t(p_bus_idx)].effects;
	ERR_FAIL_INDEX_V(p_effect_idx, int64_t(effects.size()), false);
	return effects[size_t(p_effect_idx)].enabled;
}

// A valid query gives the floor of -200 dB. get_bus_channels() sets the limit for p_channel, so
// only channel 0 is accepted; a bad bus or channel gives 0.0 instead, which is not the silent
// value.
double AudioServer::get_bus_peak_volume_left_db(int32_t p_bus_idx, int32_t p_channel) const {
	ERR_FAIL_INDEX_V(p_bus_idx, get_bus_count(), 0.0f);
	ERR_FAIL_INDEX_V(p_channel, get_bus_channels(p_bus_idx), 0.0f);
	return MIN_PEAK_DB;
}

double AudioServer::get_bus_peak_volume_right_db(int32_t p_bus_idx, int32_t p_channel) const {
	return get_bus_peak_volume_left_db(p_bus_idx, p_channel);
}

void AudioServer::set_playback_speed_scale(double p_scale) {
	// Tested as float: a tiny positive double such as 1e-60 rounds to 0 and is refused as well.
	// The old scale then stays.
	ERR_FAIL_COND(float(p_scale) <= 0);
	_playback_speed_scale = p_scale;
}

double AudioServer::get_playback_speed_scale() const {
	return _playback_speed_scale;
}

// Does nothing, as there is no mixer to hold off. It gives no mutual exclusion between threads
// either.
void AudioServer::lock() {
}

void AudioServer::unlock() {
}

AudioServer::SpeakerMode AudioServer::get_speaker_mode() const {
	return SPEAKER_MODE_STEREO;
}

double AudioServer::get_mix_rate() const {
	return 44100.0f;
}

// With no mixing there is no schedule to report, so this and the two queries below return a
// constant 0.
double AudioServer::get_time_to_next_mix() const {
	return 0.0;
}

double AudioServer::get_time_since_last_mix() const {
	return 0.0;
}

double AudioServer::get_output_latency() const {
	return 0.0;
}

void AudioServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_bus_count", "amount"), &AudioServer::set_bus_count);
	ClassDB::bind_method(D_METHOD("get_bus_count"), &AudioServer::get_bus_count);
	ClassDB::bind_method(D_METHOD("remove_bus", "index"), &AudioServer::remove_bus);
	// The default of -1 lets scripts leave the position out, which appends the bus; add_bus_effect
	// does the same for effects.
	ClassDB::bind_method(D_METHOD("add_bus", "at_position"), &AudioServer::add_bus, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("move_bus", "index", "to_index"), &AudioServer::move_bus);
	ClassDB::bind_method(D_METHOD("set_bus_name", "bus_idx", "name"), &AudioServer::set_bus_name);
	ClassDB::bind_method(D_METHOD("get_bus_name", "bus_idx"), &AudioServer::get_bus_name);
	ClassDB::bind_method(D_METHOD("get_bus_index", "bus_name"), &AudioServer::get_bus_index);
	ClassDB::bind_method(D_METHOD("get_bus_channels", "bus_idx"), &AudioServer::get_bus_channels);
	ClassDB::bind_method(D_METHOD("set_bus_volume_db", "bus_idx", "volume_db"), &AudioServer::set_bus_volume_db);
	ClassDB::bind_method(D_METHOD("get_bus_volume_db", "bus_idx"), &AudioServer::get_bus_volume_db);
	ClassDB::bind_method(D_METHOD("set_bus_send", "bus_idx", "send"), &AudioServer::set_bus_send);
	ClassDB::bind_method(D_METHOD("get_bus_send", "bus_idx"), &AudioServer::get_bus_send);
	ClassDB::bind_method(D_METHOD("set_bus_solo", "bus_idx", "enable"), &AudioServer::set_bus_solo);
	ClassDB::bind_method(D_METHOD("is_bus_solo", "bus_idx"), &AudioServer::is_bus_solo);
	ClassDB::bind_method(D_METHOD("set_bus_mute", "bus_idx", "enable"), &AudioServer::set_bus_mute);
	ClassDB::bind_method(D_METHOD("is_bus_mute", "bus_idx"), &AudioServer::is_bus_mute);
	ClassDB::bind_method(D_METHOD("set_bus_bypass_effects", "bus_idx", "enable"), &AudioServer::set_bus_bypass_effects);
	ClassDB::bind_method(D_METHOD("is_bus_bypassing_effects", "bus_idx"), &AudioServer::is_bus_bypassing_effects);
	ClassDB::bind_method(D_METHOD("add_bus_effect", "bus_idx", "effect", "at_position"), &AudioServer::add_bus_effect, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("remove_bus_effect", "bus_idx", "effect_idx"), &AudioServer::remove_bus_effect);
	ClassDB::bind_method(D_METHOD("get_bus_effect_count", "bus_idx"), &AudioServer::get_bus_effect_count);
	ClassDB::bind_method(D_METHOD("get_bus_effect", "bus_idx", "effect_idx"), &AudioServer::get_bus_effect);
	ClassDB::bind_method(D_METHOD("swap_bus_effects", "bus_idx", "effect_idx", "by_effect_idx"), &AudioServer::swap_bus_effects);
	ClassDB::bind_method(D_METHOD("set_bus_effect_enabled", "bus_idx", "effect_idx", "enabled"), &AudioServer::set_bus_effect_enabled);
	ClassDB::bind_method(D_METHOD("is_bus_effect_enabled", "bus_idx", "effect_idx"), &AudioServer::is_bus_effect_enabled);
	ClassDB::bind_method(D_METHOD("get_bus_peak_volume_left_db", "bus_idx", "channel"), &AudioServer::get_bus_peak_volume_left_db);
	ClassDB::bind_method(D_METHOD("get_bus_peak_volume_right_db", "bus_idx", "channel"), &AudioServer::get_bus_peak_volume_right_db);
	ClassDB::bind_method(D_METHOD("set_playback_speed_scale", "scale"), &AudioServer::set_playback_speed_scale);
	ClassDB::bind_method(D_METHOD("get_playback_speed_scale"), &AudioServer::get_playback_speed_scale);
	ClassDB::bind_method(D_METHOD("lock"), &AudioServer::lock);
	ClassDB::bind_method(D_METHOD("unlock"), &AudioServer::unlock);
	ClassDB::bind_method(D_METHOD("get_speaker_mode"), &AudioServer::get_speaker_mode);
	ClassDB::bind_method(D_METHOD("get_mix_rate"), &AudioServer::get_mix_rate);
	ClassDB::bind_method(D_METHOD("get_time_to_next_mix"), &AudioServer::get_time_to_next_mix);
	ClassDB::bind_method(D_METHOD("get_time_since_last_mix"), &AudioServer::get_time_since_last_mix);
	ClassDB::bind_method(D_METHOD("get_output_latency"), &AudioServer::get_output_latency);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "bus_count"), "set_bus_count", "get_bus_count");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "playback_speed_scale"), "set_playback_speed_scale", "get_playback_speed_scale");
	ADD_SIGNAL(MethodInfo("bus_layout_changed"));
	// The arguments are declared in the order in which set_bus_name() emits them: index, old name,
	// new name.
	ADD_SIGNAL(MethodInfo("bus_renamed", PropertyInfo(Variant::INT, "bus_index"), PropertyInfo(Variant::STRING_NAME, "old_name"), PropertyInfo(Variant::STRING_NAME, "new_name")));

	BIND_ENUM_CONSTANT(SPEAKER_MODE_STEREO);
	BIND_ENUM_CONSTANT(SPEAKER_SURROUND_31);
	BIND_ENUM_CONSTANT(SPEAKER_SURROUND_51);
	BIND_ENUM_CONSTANT(SPEAKER_SURROUND_71);
}

} // namespace godot
