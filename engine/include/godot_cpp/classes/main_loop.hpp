/*
 * Gives names to the application-wide notification numbers, which handlers compare with the value
 * they receive in _notification; the class adds no state to Object.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class MainLoop : public Object {
	GDCLASS(MainLoop, Object)

protected:
	// Empty, so the constants below are for C++ code and are not registered with ClassDB here.
	static void _bind_methods() {}

public:
	static constexpr int NOTIFICATION_OS_MEMORY_WARNING = 2009;
	static constexpr int NOTIFICATION_TRANSLATION_CHANGED = 2010;
	static constexpr int NOTIFICATION_WM_ABOUT = 2011;
	static constexpr int NOTIFICATION_CRASH = 2012;
	static constexpr int NOTIFICATION_OS_IME_UPDATE = 2013;
	static constexpr int NOTIFICATION_APPLICATION_RESUMED = 2014;
	static constexpr int NOTIFICATION_APPLICATION_PAUSED = 2015;
	static constexpr int NOTIFICATION_APPLICATION_FOCUS_IN = 2016;
	static constexpr int NOTIFICATION_APPLICATION_FOCUS_OUT = 2017;
	static constexpr int NOTIFICATION_TEXT_SERVER_CHANGED = 2018;
};

} // namespace godot
