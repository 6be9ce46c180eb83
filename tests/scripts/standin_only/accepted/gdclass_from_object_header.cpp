// The object header is enough to derive a class from Object, as with the binding layer.
#include <godot_cpp/classes/object.hpp>

class Plain : public godot::Object {
	GDCLASS(Plain, godot::Object)

protected:
	static void _bind_methods() {}
};
