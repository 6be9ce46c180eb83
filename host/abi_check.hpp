#pragma once

// --abi-check LIBRARY: loads a library through the engine's C interface alone, in a child process
// (mirkel_abi_loader, beside the host), prints what it registered as --classes does, and compares that
// with what the project's own build registers through the stand-in.

#include <string>

namespace host {

// Exit code: 0 when the library loaded cleanly and registered what the stand-in build registers, 1 when
// it did not, with the reason on stderr. The engine version is the one set for the stand-in.
int run_abi_check(const std::string &p_library, const std::string &p_project_dir, bool p_members);

} // namespace host
