// expect: a stand-in member or helper
#include <godot_cpp/classes/shape3d.hpp>

void build(godot::Shape3D *p_shape) {
	p_shape->_standin_get_bt_shape();
}
