#pragma once

#include "interactables/interactable.h"

#include "kit/node_ref.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cstdint>

namespace godot {

class SkyCycle;
class Well;

// One raised bed of the vegetable patch. E plants the chosen crop, waters it once with water drawn at
// the well, and harvests it when ripe; R, held near an empty bed, picks the next crop. Growth runs on
// its own in real time. The director makes four of these and keeps them in the save game through the
// plot serial "state,percent,watered,crop".
class FarmPlot : public Interactable {
	GDCLASS(FarmPlot, Interactable)

public:
	enum State {
		STATE_EMPTY = 0,
		STATE_GROWING = 1,
		STATE_RIPE = 2,
	};

	static constexpr int CROP_COUNT = 3;
	// Seconds a plot stays open for watering after the well draws water.
	static constexpr float WATER_WINDOW = 20.0f;
	static constexpr float WATER_BOOST = 0.3f;
	static constexpr float CROP_KEY_REACH = 2.6f;
	static constexpr float SNOW_COVER_ABOVE = 0.45f;

	// Read by the director's goal marker: 0 empty, 1 growing, 2 ripe.
	int32_t state = STATE_EMPTY;
	int32_t crop = 0;
	float progress = 0.0f;
	bool watered = false;
	float water_timer = 0.0f;
	bool r_key_held = false;
	NodeRef<Node3D> player;
	Node3D *sprouts = nullptr;
	Node3D *fruits[CROP_COUNT] = { nullptr, nullptr, nullptr };
	MeshInstance3D *soil = nullptr;
	Ref<ShaderMaterial> soil_material;
	MeshInstance3D *snow_cap = nullptr;
	Ref<ShaderMaterial> snow_material;
	NodeRef<SkyCycle> sky;
	NodeRef<Well> well;

	static String crop_name(int32_t p_crop);
	static float grow_seconds(int32_t p_crop);
	static int yield_count(int32_t p_crop);

private:
	void build();
	void update_visuals();
	void set_soil_wet(bool p_wet);
	void connect_well();
	void poll_crop_key();
	void update_snow_cap();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	int get_state() const;
	int get_crop() const;
	void cycle_crop();
	void set_state(int p_state, float p_progress);
	void set_watered(bool p_watered);
	String get_plot_serial() const;
	void apply_plot_serial(const String &p_serial);
	void _on_water_drawn();
	bool is_snow_covered() const;
};

} // namespace godot
