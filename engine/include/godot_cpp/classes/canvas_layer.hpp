/*
 * Gives the canvas items below it a layer number, a visibility and a transform of their own.
 * Offset, rotation and scale are kept as separate parts instead of one matrix, so each reads back
 * without being decomposed.
 */
#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class CanvasLayer : public Node {
	GDCLASS(CanvasLayer, Node)

	int32_t _layer = 1;
	bool _visible = true;
	Vector2 _offset;
	// Radians.
	real_t _rotation = 0;
	Vector2 _scale = Vector2(1, 1);
	bool _follow_viewport = false;

protected:
	static void _bind_methods();

public:
	void set_layer(int32_t p_layer) { _layer = p_layer; }
	int32_t get_layer() const { return _layer; }
	// Out of line, unlike the other setters; show() and hide() go through it too, so a visibility
	// change has one path to maintain.
	void set_visible(bool p_visible);
	bool is_visible() const { return _visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	void set_offset(const Vector2 &p_offset) { _offset = p_offset; }
	Vector2 get_offset() const { return _offset; }
	void set_rotation(double p_radians) { _rotation = p_radians; }
	double get_rotation() const { return _rotation; }
	void set_scale(const Vector2 &p_scale) { _scale = p_scale; }
	Vector2 get_scale() const { return _scale; }
	void set_follow_viewport(bool p_enable) { _follow_viewport = p_enable; }
	bool is_following_viewport() const { return _follow_viewport; }
};

} // namespace godot
