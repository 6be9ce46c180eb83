// expect: incomplete|has not been declared|was not declared|does not name a type
// The wrapper header declares GDCLASS, not Object: using an object needs the object header.
#include <godot_cpp/classes/wrapped.hpp>

uint64_t id_of(const godot::Object *p_object) {
	return p_object->get_instance_id();
}
