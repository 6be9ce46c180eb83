#pragma once

#include <godot_cpp/classes/light3d.hpp>
