#pragma once

#include <godot_cpp/variant/transform3d.hpp>

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace standin {

// Whether every coordinate is a finite number: the boxes and rays the stand-in's own lookups may take.
inline bool all_finite(const btVector3 &p_v) {
	return std::isfinite(p_v.x()) && std::isfinite(p_v.y()) && std::isfinite(p_v.z());
}

inline btVector3 to_bt(const godot::Vector3 &p_v) {
	return btVector3(p_v.x, p_v.y, p_v.z);
}

inline godot::Vector3 from_bt(const btVector3 &p_v) {
	return godot::Vector3(p_v.x(), p_v.y(), p_v.z());
}

// Bullet takes rotations only; scale is dropped.
inline btTransform to_bt(const godot::Transform3D &p_t) {
	const godot::Basis b = p_t.basis.orthonormalized();
	const btMatrix3x3 m(b.rows[0].x, b.rows[0].y, b.rows[0].z, b.rows[1].x, b.rows[1].y, b.rows[1].z, b.rows[2].x, b.rows[2].y, b.rows[2].z);
	return btTransform(m, to_bt(p_t.origin));
}

inline godot::Transform3D from_bt(const btTransform &p_t) {
	const btMatrix3x3 &m = p_t.getBasis();
	godot::Basis b;
	for (int i = 0; i < 3; i++) {
		b.rows[i] = from_bt(m[i]);
	}
	return godot::Transform3D(b, from_bt(p_t.getOrigin()));
}

} // namespace standin
