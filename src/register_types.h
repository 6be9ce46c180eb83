/*
 * Declares the startup and shutdown callbacks that the library's entry function registers.
 */
#pragma once

#include <godot_cpp/godot.hpp>

void initialize_game_classes(godot::ModuleInitializationLevel p_level);
void terminate_game_classes(godot::ModuleInitializationLevel p_level);
