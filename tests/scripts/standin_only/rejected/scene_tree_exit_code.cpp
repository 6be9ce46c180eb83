// expect: get_exit_code
#include <godot_cpp/classes/scene_tree.hpp>

// SceneTree offers no get_exit_code, so this must not compile.
int exit_code(godot::SceneTree *p_tree) {
	return p_tree->get_exit_code();
}
