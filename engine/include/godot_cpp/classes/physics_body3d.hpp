#pragma once

#include <godot_cpp/classes/collision_object3d.hpp>
