#pragma once

#include <cstddef>
#include <cstdint>

#define GDE_EXPORT __attribute__((visibility("default")))

#ifndef _FORCE_INLINE_
#define _FORCE_INLINE_ inline __attribute__((always_inline))
#endif

#ifndef likely
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#endif

#define FUNCTION_STR __FUNCTION__

// Math structs are values: a result thrown away is a mistake, as the binding layer marks them.
#ifndef _NO_DISCARD_
#define _NO_DISCARD_ [[nodiscard]]
#endif

// Opens the part of a class that only the stand-in itself reaches (its engine, harness, host and tests,
// built with STANDIN_ENGINE_SIDE): to the game these members are private, as if the binding layer had none.
#ifdef STANDIN_ENGINE_SIDE
#define STANDIN_INTERNAL() public:
#else
#define STANDIN_INTERNAL() private:
#endif

typedef float real_t;

namespace godot {

enum Error {
	OK,
	FAILED,
	ERR_UNAVAILABLE,
	ERR_UNCONFIGURED,
	ERR_UNAUTHORIZED,
	ERR_PARAMETER_RANGE_ERROR,
	ERR_OUT_OF_MEMORY,
	ERR_FILE_NOT_FOUND,
	ERR_FILE_BAD_DRIVE,
	ERR_FILE_BAD_PATH,
	ERR_FILE_NO_PERMISSION,
	ERR_FILE_ALREADY_IN_USE,
	ERR_FILE_CANT_OPEN,
	ERR_FILE_CANT_WRITE,
	ERR_FILE_CANT_READ,
	ERR_FILE_UNRECOGNIZED,
	ERR_FILE_CORRUPT,
	ERR_FILE_MISSING_DEPENDENCIES,
	ERR_FILE_EOF,
	ERR_CANT_OPEN,
	ERR_CANT_CREATE,
	ERR_QUERY_FAILED,
	ERR_ALREADY_IN_USE,
	ERR_LOCKED,
	ERR_TIMEOUT,
	ERR_CANT_CONNECT,
	ERR_CANT_RESOLVE,
	ERR_CONNECTION_ERROR,
	ERR_CANT_ACQUIRE_RESOURCE,
	ERR_CANT_FORK,
	ERR_INVALID_DATA,
	ERR_INVALID_PARAMETER,
	ERR_ALREADY_EXISTS,
	ERR_DOES_NOT_EXIST,
	ERR_DATABASE_CANT_READ,
	ERR_DATABASE_CANT_WRITE,
	ERR_COMPILATION_FAILED,
	ERR_METHOD_NOT_FOUND,
	ERR_LINK_FAILED,
	ERR_SCRIPT_FAILED,
	ERR_CYCLIC_LINK,
	ERR_INVALID_DECLARATION,
	ERR_DUPLICATE_SYMBOL,
	ERR_PARSE_ERROR,
	ERR_BUSY,
	ERR_SKIP,
	ERR_HELP,
	ERR_BUG,
	ERR_PRINTER_ON_FIRE,
};

} // namespace godot
