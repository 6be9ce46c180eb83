// expect: does not export mirkel_library_init
#include <string>

extern "C" __attribute__((visibility("default"))) int other_init() {
	return int(std::string("lake").size());
}
