#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class CanvasLayer;
class Material;

// The base of everything drawn in 2D. The stand-in draws no canvas item; visibility, modulation and the
// transforms are kept and computed as the engine does, for layout and input.
class CanvasItem : public Node {
	GDCLASS(CanvasItem, Node)

public:
	enum TextureFilter {
		TEXTURE_FILTER_PARENT_NODE = 0,
		TEXTURE_FILTER_NEAREST = 1,
		TEXTURE_FILTER_LINEAR = 2,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS = 3,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS = 4,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC = 5,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC = 6,
		TEXTURE_FILTER_MAX = 7,
	};
	enum TextureRepeat {
		TEXTURE_REPEAT_PARENT_NODE = 0,
		TEXTURE_REPEAT_DISABLED = 1,
		TEXTURE_REPEAT_ENABLED = 2,
		TEXTURE_REPEAT_MIRROR = 3,
		TEXTURE_REPEAT_MAX = 4,
	};
	enum ClipChildrenMode {
		CLIP_CHILDREN_DISABLED = 0,
		CLIP_CHILDREN_ONLY = 1,
		CLIP_CHILDREN_AND_DRAW = 2,
		CLIP_CHILDREN_MAX = 3,
	};

	static constexpr int NOTIFICATION_TRANSFORM_CHANGED = 2000;
	static constexpr int NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 35;
	static constexpr int NOTIFICATION_DRAW = 30;
	static constexpr int NOTIFICATION_VISIBILITY_CHANGED = 31;
	static constexpr int NOTIFICATION_ENTER_CANVAS = 32;
	static constexpr int NOTIFICATION_EXIT_CANVAS = 33;
	static constexpr int NOTIFICATION_WORLD_2D_CHANGED = 36;

private:
	bool _visible = true;
	Color _modulate = Color(1, 1, 1, 1);
	Color _self_modulate = Color(1, 1, 1, 1);
	int32_t _z_index = 0;
	bool _z_relative = true;
	bool _y_sort = false;
	bool _top_level = false;
	bool _behind_parent = false;
	bool _use_parent_material = false;
	uint32_t _light_mask = 1;
	ClipChildrenMode _clip_children = CLIP_CHILDREN_DISABLED;
	TextureFilter _texture_filter = TEXTURE_FILTER_PARENT_NODE;
	TextureRepeat _texture_repeat = TEXTURE_REPEAT_PARENT_NODE;
	Ref<Material> _material;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Out of line, so that the header only names Material, as the generated one does.
	CanvasItem();
	~CanvasItem() override;

	virtual void _draw();

	void set_visible(bool p_visible);
	bool is_visible() const { return _visible; }
	// The own flag of this item and of every canvas item above it, up to the nearest CanvasLayer (which
	// counts too) or the first node that is neither.
	bool is_visible_in_tree() const;
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	void queue_redraw();
	void move_to_front();

	void set_as_top_level(bool p_enable);
	bool is_set_as_top_level() const { return _top_level; }
	void set_light_mask(int32_t p_light_mask);
	int32_t get_light_mask() const { return int32_t(_light_mask); }
	void set_modulate(const Color &p_modulate);
	Color get_modulate() const { return _modulate; }
	void set_self_modulate(const Color &p_self_modulate);
	Color get_self_modulate() const { return _self_modulate; }
	void set_z_index(int32_t p_z_index);
	int32_t get_z_index() const { return _z_index; }
	void set_z_as_relative(bool p_enable);
	bool is_z_relative() const { return _z_relative; }
	void set_y_sort_enabled(bool p_enabled);
	bool is_y_sort_enabled() const { return _y_sort; }
	void set_draw_behind_parent(bool p_enable);
	bool is_draw_behind_parent_enabled() const { return _behind_parent; }
	void set_material(const Ref<Material> &p_material);
	Ref<Material> get_material() const;
	void set_use_parent_material(bool p_enable);
	bool get_use_parent_material() const { return _use_parent_material; }
	void set_clip_children_mode(ClipChildrenMode p_mode);
	ClipChildrenMode get_clip_children_mode() const { return _clip_children; }
	void set_texture_filter(TextureFilter p_mode);
	TextureFilter get_texture_filter() const { return _texture_filter; }
	void set_texture_repeat(TextureRepeat p_mode);
	TextureRepeat get_texture_repeat() const { return _texture_repeat; }

	virtual Transform2D get_transform() const;
	Transform2D get_global_transform() const;
	Transform2D get_global_transform_with_canvas() const;
	Transform2D get_canvas_transform() const;
	Transform2D get_viewport_transform() const;
	Rect2 get_viewport_rect() const;
	Vector2 get_global_mouse_position() const;
	Vector2 get_local_mouse_position() const;
	CanvasLayer *get_canvas_layer_node() const;
	STANDIN_INTERNAL()
	// The modulation this item is drawn with: its own and every canvas item's above it, times the self
	// modulation.
	Color _standin_final_modulate() const;
	// The parent when it is a canvas item and this item is not top level.
	CanvasItem *_standin_parent_item() const;
	// Sends VISIBILITY_CHANGED (and "visibility_changed") to this item and every canvas item below it whose
	// own flag is on, after a change of visibility above.
	void _standin_propagate_visibility_changed();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::CanvasItem::TextureFilter);
VARIANT_ENUM_CAST(godot::CanvasItem::TextureRepeat);
VARIANT_ENUM_CAST(godot::CanvasItem::ClipChildrenMode);
