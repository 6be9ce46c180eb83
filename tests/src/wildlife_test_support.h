#pragma once

// Small scenes for the creature and prop tests: an idle sky whose amounts the test sets, a plain Node3D
// standing in for the player, a director that logs what it is told, and the samples of a clip.

#include "test_support.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace godot {

// Stands in for the director: keeps every hint and every activity event, in order.
class WildlifeDirectorProbe : public Node {
	GDCLASS(WildlifeDirectorProbe, Node)

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("flash_hint", "text", "seconds"), &WildlifeDirectorProbe::flash_hint);
		ClassDB::bind_method(D_METHOD("on_deer_seen"), &WildlifeDirectorProbe::on_deer_seen);
		ClassDB::bind_method(D_METHOD("on_woodpecker_heard"), &WildlifeDirectorProbe::on_woodpecker_heard);
		ClassDB::bind_method(D_METHOD("on_music_box_played"), &WildlifeDirectorProbe::on_music_box_played);
		ClassDB::bind_method(D_METHOD("on_letter_read"), &WildlifeDirectorProbe::on_letter_read);
		ClassDB::bind_method(D_METHOD("on_hammock_lay"), &WildlifeDirectorProbe::on_hammock_lay);
		ClassDB::bind_method(D_METHOD("on_kite_launched"), &WildlifeDirectorProbe::on_kite_launched);
		ClassDB::bind_method(D_METHOD("on_stew_stirred"), &WildlifeDirectorProbe::on_stew_stirred);
		ClassDB::bind_method(D_METHOD("on_soup_drunk"), &WildlifeDirectorProbe::on_soup_drunk);
		ClassDB::bind_method(D_METHOD("on_wish_lantern"), &WildlifeDirectorProbe::on_wish_lantern);
		ClassDB::bind_method(D_METHOD("on_swing_ridden"), &WildlifeDirectorProbe::on_swing_ridden);
		ClassDB::bind_method(D_METHOD("on_marshmallow_roasted"), &WildlifeDirectorProbe::on_marshmallow_roasted);
		ClassDB::bind_method(D_METHOD("on_cat_petted"), &WildlifeDirectorProbe::on_cat_petted);
	}

public:
	std::vector<std::pair<String, float>> hints;
	std::vector<std::string> events;
	// Every call in the order it came: "flash_hint" or the event's name.
	std::vector<std::string> calls;

	void flash_hint(const String &p_text, float p_seconds) {
		hints.emplace_back(p_text, p_seconds);
		calls.push_back("flash_hint");
	}
	void on_deer_seen() { events.push_back("on_deer_seen"); }
	void on_woodpecker_heard() { events.push_back("on_woodpecker_heard"); }
	void on_music_box_played() { events.push_back("on_music_box_played"); }
	void on_letter_read() { events.push_back("on_letter_read"); }
	void on_hammock_lay() { events.push_back("on_hammock_lay"); }
	void on_kite_launched() { events.push_back("on_kite_launched"); }
	void on_stew_stirred() { event("on_stew_stirred"); }
	void on_soup_drunk() { event("on_soup_drunk"); }
	void on_wish_lantern() { event("on_wish_lantern"); }
	void event(const char *p_name) {
		events.push_back(p_name);
		calls.push_back(p_name);
	}
	void on_swing_ridden() { event("on_swing_ridden"); }
	void on_marshmallow_roasted() { event("on_marshmallow_roasted"); }
	void on_cat_petted() { event("on_cat_petted"); }

	int count(const char *p_event) const {
		int n = 0;
		for (const std::string &event : events) {
			n += event == p_event ? 1 : 0;
		}
		return n;
	}
};

} // namespace godot

// Registers the probe once per process.
inline void register_director_probe() {
	static bool registered = false;
	if (!registered) {
		registered = true;
		godot::ClassDB::register_class<godot::WildlifeDirectorProbe>();
	}
}

// A probe named "GameDirector" under p_parent.
inline godot::WildlifeDirectorProbe *add_director_probe(godot::Node *p_parent) {
	register_director_probe();
	godot::WildlifeDirectorProbe *probe = memnew(godot::WildlifeDirectorProbe);
	probe->set_name("GameDirector");
	p_parent->add_child(probe);
	return probe;
}

// The day fraction, searched between p_low and p_high, where p_sky's night factor first reaches p_factor
// (it rises from p_low to p_high); with r_below the latest fraction still under it.
inline float night_factor_edge(godot::SkyCycle *p_sky, float p_factor, float p_low, float p_high, float *r_below = nullptr) {
	float low = p_low;
	float high = p_high;
	for (int i = 0; i < 200; i++) {
		const float mid = 0.5f * (low + high);
		if (mid == low || mid == high) {
			break;
		}
		p_sky->time_of_day = mid;
		(p_sky->get_night_factor() >= p_factor ? high : low) = mid;
	}
	if (r_below) {
		*r_below = low;
	}
	return high;
}

// p_sky set to noon, dry and without snow, for a test that then sets what it needs.
inline godot::SkyCycle *set_dry_noon(godot::SkyCycle *p_sky) {
	p_sky->time_of_day = 0.5f;
	p_sky->rain_amount = 0.0f;
	p_sky->snow_amount = 0.0f;
	return p_sky;
}

class WildlifeTest : public GameTest {
protected:
	godot::SkyCycle *sky = nullptr;
	godot::Node3D *player = nullptr;
	godot::WildlifeDirectorProbe *director = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		register_director_probe();
	}

	// An idle sky at noon, dry, whose amounts the test sets by hand.
	godot::SkyCycle *add_sky() {
		sky = set_dry_noon(add_idle<godot::SkyCycle>("SkyCycle"));
		return sky;
	}
	// A plain node named "Player" that the test moves by hand.
	godot::Node3D *add_player(const godot::Vector3 &p_position) {
		player = memnew(godot::Node3D);
		player->set_name("Player");
		player->set_position(p_position);
		scene_root()->add_child(player);
		return player;
	}
	// A fresh T named p_name under the scene root at p_position; its READY runs as it enters.
	template <class T>
	T *add_named(const char *p_name, const godot::Vector3 &p_position = godot::Vector3()) {
		return add_prop<T>(p_name, p_position);
	}
	// A plain Node3D named p_name under p_parent.
	godot::Node3D *add_node3d(const char *p_name, godot::Node *p_parent) {
		godot::Node3D *node = memnew(godot::Node3D);
		node->set_name(p_name);
		p_parent->add_child(node);
		return node;
	}
	godot::WildlifeDirectorProbe *add_director() {
		director = add_director_probe(scene_root());
		return director;
	}
	float night_factor_edge(float p_factor, float p_low, float p_high, float *r_below = nullptr) {
		return ::night_factor_edge(sky, p_factor, p_low, p_high, r_below);
	}
	void step(int p_frames = 1, double p_delta = 1.0 / 60.0) { tree_->step(p_frames, p_delta); }
};

// Where the game's main scene puts its node p_name of class T: read from the scene instantiated outside a
// tree (nothing builds) and freed again.
struct ScenePlacement {
	bool found = false;
	godot::Vector3 position;
	godot::Vector3 rotation;
};

template <class T>
ScenePlacement main_scene_placement(const char *p_name) {
	ScenePlacement placement;
	godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load("res://main.tscn");
	godot::Node *main = scene.is_valid() ? scene->instantiate() : nullptr;
	if (!main) {
		return placement;
	}
	if (T *node = godot::Object::cast_to<T>(main->get_node_or_null(godot::NodePath(p_name)))) {
		placement = { true, node->get_position(), node->get_rotation() };
	}
	memdelete(main);
	return placement;
}

// Sample p_index of a 16-bit mono clip.
inline int16_t clip_sample_at(const godot::Ref<godot::AudioStreamWAV> &p_clip, int64_t p_index) {
	const godot::PackedByteArray data = p_clip->get_data();
	return static_cast<int16_t>(static_cast<uint16_t>(data[2 * p_index]) | (static_cast<uint16_t>(data[2 * p_index + 1]) << 8));
}

inline int64_t clip_length(const godot::Ref<godot::AudioStreamWAV> &p_clip) {
	return p_clip->get_data().size() / 2;
}

// The loudest sample's magnitude.
inline int clip_peak(const godot::Ref<godot::AudioStreamWAV> &p_clip) {
	int peak = 0;
	for (int64_t i = 0; i < clip_length(p_clip); i++) {
		peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(p_clip, i))));
	}
	return peak;
}
