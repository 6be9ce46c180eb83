#pragma once

// Bullet's two-tree broadphase, with its proxies also filed by where their boxes stand on the ground
// plane, so that a ray short across the ground finds the boxes it passes through without walking the
// trees from their roots.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace standin {

class RayBroadphase : public btDbvtBroadphase {
public:
	// The next rayTest may visit its boxes in any order: the caller's answer cannot depend on it.
	// Reset by every rayTest; filed_ray tells whether that one used the filing.
	bool any_order_next = false;
	bool filed_ray = false;
	// Off makes every ray walk the trees (for comparing the two).
	bool filing_enabled = true;

	btBroadphaseProxy *createProxy(const btVector3 &p_min, const btVector3 &p_max, int p_shape_type, void *p_user, int p_group, int p_mask, btDispatcher *p_dispatcher) override;
	void destroyProxy(btBroadphaseProxy *p_proxy, btDispatcher *p_dispatcher) override;
	void setAabb(btBroadphaseProxy *p_proxy, const btVector3 &p_min, const btVector3 &p_max, btDispatcher *p_dispatcher) override;
	void rayTest(const btVector3 &p_from, const btVector3 &p_to, btBroadphaseRayCallback &r_callback, const btVector3 &p_min = btVector3(0, 0, 0), const btVector3 &p_max = btVector3(0, 0, 0)) override;
	// How many proxies the filing holds: the live ones.
	size_t filed_proxy_count() const { return _filed.size(); }

private:
	struct Cells {
		int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
		bool wide = false;
		bool operator==(const Cells &p_other) const { return x0 == p_other.x0 && z0 == p_other.z0 && x1 == p_other.x1 && z1 == p_other.z1 && wide == p_other.wide; }
	};
	struct Filed {
		btDbvtProxy *proxy = nullptr;
		Cells cells;
		// The leaf's box when filed, bit for bit.
		btScalar corners[6] = {};
		uint64_t seen = 0;
	};
	// By the proxy's unique id. Bullet counts the ids up and never gives one out again, and bodies are
	// made and freed all through play, so the entries are kept by id and dropped with their proxies.
	std::unordered_map<uint64_t, Filed> _filed;
	std::unordered_map<uint64_t, std::vector<btDbvtProxy *>> _cells;
	std::vector<btDbvtProxy *> _wide;
	// Boxes given that were not finite: a tree that ever held one may be walked in ways the filing
	// cannot match, so its rays walk the trees from then on.
	int64_t _unbounded = 0;
	uint64_t _ray_count = 0;

	void _file(btDbvtProxy *p_proxy);
	void _unfile(Filed &r_filed);
	bool _filed_ray(const btVector3 &p_from, const btVector3 &p_to, btBroadphaseRayCallback &r_callback, const btVector3 &p_min, const btVector3 &p_max);
};

} // namespace standin
