#include "servers/physics/ray_broadphase.hpp"

#include "servers/physics/bullet_convert.hpp"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace standin {

namespace {

// The side of a square of the ground plane, in metres: about the size of the scenery's larger bodies.
constexpr btScalar FILING_CELL = 4;
// A box across more squares than this either way, or reaching further out than this, is kept on one
// list that every ray looks through.
constexpr int32_t FILING_SPAN = 8;
constexpr btScalar FILING_REACH = 1e6f;
// A ray across more squares than this walks the trees.
constexpr int64_t RAY_CELLS = 16;

int32_t cell_of(btScalar p_coordinate) {
	return int32_t(std::floor(p_coordinate / FILING_CELL));
}

uint64_t cell_key(int32_t p_x, int32_t p_z) {
	return (uint64_t(uint32_t(p_x)) << 32) | uint64_t(uint32_t(p_z));
}

void drop(std::vector<btDbvtProxy *> &r_list, btDbvtProxy *p_proxy) {
	const auto it = std::find(r_list.begin(), r_list.end(), p_proxy);
	if (it != r_list.end()) {
		*it = r_list.back();
		r_list.pop_back();
	}
}

} // namespace

btBroadphaseProxy *RayBroadphase::createProxy(const btVector3 &p_min, const btVector3 &p_max, int p_shape_type, void *p_user, int p_group, int p_mask, btDispatcher *p_dispatcher) {
	btBroadphaseProxy *proxy = btDbvtBroadphase::createProxy(p_min, p_max, p_shape_type, p_user, p_group, p_mask, p_dispatcher);
	_file(static_cast<btDbvtProxy *>(proxy));
	return proxy;
}

void RayBroadphase::destroyProxy(btBroadphaseProxy *p_proxy, btDispatcher *p_dispatcher) {
	const auto it = _filed.find(uint64_t(p_proxy->m_uniqueId));
	if (it != _filed.end()) {
		_unfile(it->second);
		_filed.erase(it);
	}
	btDbvtBroadphase::destroyProxy(p_proxy, p_dispatcher);
}

void RayBroadphase::setAabb(btBroadphaseProxy *p_proxy, const btVector3 &p_min, const btVector3 &p_max, btDispatcher *p_dispatcher) {
	btDbvtBroadphase::setAabb(p_proxy, p_min, p_max, p_dispatcher);
	_file(static_cast<btDbvtProxy *>(p_proxy));
}

// A proxy's leaf box changes only here (creation and setAabb) and when a step moves a proxy that has
// rested from the dynamic tree to the fixed one, where its leaf becomes the box last given, which the
// leaf held already. So the squares met by the leaf just after these calls hold it until the next.
void RayBroadphase::_file(btDbvtProxy *p_proxy) {
	Filed &filed = _filed[uint64_t(p_proxy->m_uniqueId)];
	const btVector3 &low = p_proxy->leaf->volume.Mins();
	const btVector3 &high = p_proxy->leaf->volume.Maxs();
	// Most calls leave the leaf as it was: a body placed where it stood, or moved within the margin
	// its leaf was given.
	const btScalar corners[6] = { low.x(), low.y(), low.z(), high.x(), high.y(), high.z() };
	if (filed.proxy == p_proxy && std::memcmp(corners, filed.corners, sizeof(corners)) == 0) {
		return;
	}
	std::memcpy(filed.corners, corners, sizeof(corners));
	Cells cells;
	if (!all_finite(low) || !all_finite(high)) {
		_unbounded++;
		cells.wide = true;
	} else if (std::max({ std::fabs(low.x()), std::fabs(low.z()), std::fabs(high.x()), std::fabs(high.z()) }) > FILING_REACH) {
		cells.wide = true;
	} else {
		cells.x0 = cell_of(low.x());
		cells.z0 = cell_of(low.z());
		cells.x1 = cell_of(high.x());
		cells.z1 = cell_of(high.z());
		cells.wide = cells.x1 - cells.x0 >= FILING_SPAN || cells.z1 - cells.z0 >= FILING_SPAN;
	}
	if (filed.proxy && filed.cells == cells) {
		return;
	}
	if (filed.proxy) {
		_unfile(filed);
	}
	filed.proxy = p_proxy;
	filed.cells = cells;
	if (cells.wide) {
		_wide.push_back(p_proxy);
		return;
	}
	for (int32_t x = cells.x0; x <= cells.x1; x++) {
		for (int32_t z = cells.z0; z <= cells.z1; z++) {
			_cells[cell_key(x, z)].push_back(p_proxy);
		}
	}
}

void RayBroadphase::_unfile(Filed &r_filed) {
	const Cells &cells = r_filed.cells;
	if (cells.wide) {
		drop(_wide, r_filed.proxy);
		return;
	}
	for (int32_t x = cells.x0; x <= cells.x1; x++) {
		for (int32_t z = cells.z0; z <= cells.z1; z++) {
			drop(_cells[cell_key(x, z)], r_filed.proxy);
		}
	}
}

void RayBroadphase::rayTest(const btVector3 &p_from, const btVector3 &p_to, btBroadphaseRayCallback &r_callback, const btVector3 &p_min, const btVector3 &p_max) {
	const bool any_order = any_order_next;
	any_order_next = false;
	filed_ray = any_order && filing_enabled && _filed_ray(p_from, p_to, r_callback, p_min, p_max);
	if (!filed_ray) {
		btDbvtBroadphase::rayTest(p_from, p_to, r_callback, p_min, p_max);
	}
}

// The trees hand the callback every leaf whose box passes Bullet's ray test, the same test of its
// ancestors first: with finite boxes and a finite inverse direction the test only gains from a larger
// box, and every ancestor holds its leaves, so the leaves handed over are exactly those that pass it
// themselves. These are found here among the leaves filed in the squares about the ray, widened by far
// more than the test's rounding can reach past the ray, and tested the same way; only their order
// differs from the trees'.
bool RayBroadphase::_filed_ray(const btVector3 &p_from, const btVector3 &p_to, btBroadphaseRayCallback &r_callback, const btVector3 &p_min, const btVector3 &p_max) {
	const btVector3 &inverse = r_callback.m_rayDirectionInverse;
	if (_unbounded > 0 || !all_finite(inverse) || !all_finite(p_from) || !all_finite(p_to) || !all_finite(p_min) || !all_finite(p_max)) {
		return false;
	}
	const btScalar reach = std::max({ std::fabs(p_from.x()), std::fabs(p_from.z()), std::fabs(p_to.x()), std::fabs(p_to.z()) }) + (p_to - p_from).length() + std::max(p_min.length(), p_max.length());
	if (!(reach < FILING_REACH)) {
		return false;
	}
	const btScalar slack = btScalar(0.05) + btScalar(1e-4) * reach;
	const int32_t x0 = cell_of(std::min(p_from.x(), p_to.x()) + p_min.x() - slack);
	const int32_t z0 = cell_of(std::min(p_from.z(), p_to.z()) + p_min.z() - slack);
	const int32_t x1 = cell_of(std::max(p_from.x(), p_to.x()) + p_max.x() + slack);
	const int32_t z1 = cell_of(std::max(p_from.z(), p_to.z()) + p_max.z() + slack);
	if (int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1) > RAY_CELLS) {
		return false;
	}
	const auto visit = [&](btDbvtProxy *p_proxy) {
		const btDbvtVolume &volume = p_proxy->leaf->volume;
		const btVector3 bounds[2] = { volume.Mins() - p_max, volume.Maxs() - p_min };
		btScalar tmin = 1;
		if (btRayAabb2(p_from, inverse, r_callback.m_signs, bounds, tmin, 0, r_callback.m_lambda_max)) {
			r_callback.process(p_proxy);
		}
	};
	for (btDbvtProxy *proxy : _wide) {
		visit(proxy);
	}
	// A leaf filed in several of the squares is visited once.
	const bool one_cell = x0 == x1 && z0 == z1;
	_ray_count++;
	for (int32_t x = x0; x <= x1; x++) {
		for (int32_t z = z0; z <= z1; z++) {
			const auto it = _cells.find(cell_key(x, z));
			if (it == _cells.end()) {
				continue;
			}
			for (btDbvtProxy *proxy : it->second) {
				if (!one_cell) {
					Filed &filed = _filed.find(uint64_t(proxy->m_uniqueId))->second;
					if (filed.seen == _ray_count) {
						continue;
					}
					filed.seen = _ray_count;
				}
				visit(proxy);
			}
		}
	}
	return true;
}

} // namespace standin
