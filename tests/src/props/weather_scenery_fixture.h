#pragma once

// The wall clock's, the wind charms', the sunflowers', the swallow nest's and the turtle log's tests: a
// wildlife tree that adds a prop by name.

#include "wildlife_test_support.h"

class WeatherSceneryTest : public WildlifeTest {
protected:
};
