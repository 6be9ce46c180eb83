// expect: does not export mirkel_library_init
#include <string>

extern "C" int mirkel_library_init() {
	return int(std::string("lake").size());
}
