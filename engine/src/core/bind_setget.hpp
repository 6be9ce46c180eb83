#pragma once

#include <godot_cpp/core/class_db.hpp>

// In a class's _bind_methods: binds a setter taking one argument named m_arg, and its getter.
#define STANDIN_BIND_SETGET(m_setter, m_getter, m_arg)                      \
	ClassDB::bind_method(D_METHOD(#m_setter, m_arg), &self_type::m_setter); \
	ClassDB::bind_method(D_METHOD(#m_getter), &self_type::m_getter);

// In a class's _bind_methods: binds a setter and its getter and the property they serve.
#define STANDIN_BIND_PROPERTY(m_class, m_type, m_name, m_setter, m_getter)  \
	ClassDB::bind_method(D_METHOD(#m_setter, "value"), &m_class::m_setter); \
	ClassDB::bind_method(D_METHOD(#m_getter), &m_class::m_getter);          \
	ADD_PROPERTY(PropertyInfo(Variant::m_type, m_name), #m_setter, #m_getter);
