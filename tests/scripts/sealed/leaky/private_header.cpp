// expect: a private engine header
#include "servers/physics/physics_space.hpp"
