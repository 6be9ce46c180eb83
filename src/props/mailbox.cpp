#include "props/mailbox.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Mailbox::_bind_methods() {}

} // namespace godot
