#pragma once

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A wooden picture frame on the homestead showing the newest photo the player has taken, or a soft sky
// to meadow gradient while there is none. The player's photo save asks it to refresh.
class PhotoFrame : public Node3D {
	GDCLASS(PhotoFrame, Node3D)

public:
	static constexpr const char *SCREENSHOT_DIR = "user://screenshots";
	static constexpr int PLACEHOLDER_WIDTH = 128;
	static constexpr int PLACEHOLDER_HEIGHT = 96;

	MeshInstance3D *canvas = nullptr;
	Ref<StandardMaterial3D> canvas_material;

	void refresh();
	bool get_has_photo() const;
	int get_texture_width() const;

	// The newest PNG in the screenshot folder, or null when there is none or it cannot be read.
	static Ref<Texture2D> load_latest_screenshot();
	static Ref<Texture2D> make_placeholder();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
};

} // namespace godot
