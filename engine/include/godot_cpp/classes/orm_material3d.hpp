#pragma once

#include <godot_cpp/classes/base_material3d.hpp>
