// expect: ClassDB|incomplete|has not been declared|was not declared
// The class database's singleton header does not declare ClassDB itself.
#include <godot_cpp/classes/class_db_singleton.hpp>

void register_nothing() {
	godot::ClassDB::register_class<godot::ClassDBSingleton>();
}
