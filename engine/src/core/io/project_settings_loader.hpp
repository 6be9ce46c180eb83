#pragma once

// Engine-side access to the project settings store behind the ProjectSettings singleton.

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// Resets the settings to the engine's defaults, then reads <p_project_dir>/project.godot over them.
// False (with an error line) when the file is missing or malformed; values read before an error are kept.
bool load_project_settings(const std::string &p_project_dir);
// Back to the engine's defaults, as if no project had been read.
void reset_project_settings();
// Setting names in the order they were first set, e.g. the "input/…" actions for the InputMap.
std::vector<godot::String> project_setting_names();
// Counts loads and resets, so readers of the settings (the InputMap) know when to read them again.
uint64_t project_settings_revision();
// Counts every change of any setting (each set and clear, each load and reset), so a reader may keep
// values it read while the count stands.
uint64_t project_settings_changes();

} // namespace standin
