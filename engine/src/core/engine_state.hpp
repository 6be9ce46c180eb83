#pragma once

#include <string>
#include <vector>

// Engine-wide switches shared by the harness and the engine's singletons.

namespace standin {

// The editor flag: Engine::is_editor_hint() and the EDITOR initialization level read it.
bool editor_hint();
void set_editor_hint_flag(bool p_enabled);

} // namespace standin

namespace standin {

// OS::is_debug_build; on by default, as in editor and debug builds.
bool debug_build();
void set_debug_build(bool p_enabled);

// URIs given to OS::shell_open, which never launches anything here.
void record_shell_open(const std::string &p_uri);
const std::vector<std::string> &shell_open_log();
void clear_shell_open_log();

} // namespace standin
