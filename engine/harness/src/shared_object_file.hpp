#pragma once

#include <string>

namespace standin {

// Whether the file at p_path is a whole ELF shared object for this machine: its header, program headers
// and section headers, and every segment and section they describe, lie inside the file. The loader maps
// a library's segments straight from the file, so a truncated one would fault at the first page that lies
// past its end instead of failing. False with r_reason (why, in words) when it is not; true when it is,
// or when the file cannot be opened at all (dlopen then says why).
bool check_shared_object_file(const std::string &p_path, std::string &r_reason);

} // namespace standin
