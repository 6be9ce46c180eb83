// expect: the test harness
#include <standin/harness.hpp>
