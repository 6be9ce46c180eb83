/*
 * Computes a digest in pieces through OpenSSL: start picks the algorithm, update feeds data and
 * finish returns the bytes. A non-null _context means a hash is in progress, and the three methods
 * check it to enforce that order.
 */
#include <godot_cpp/classes/hashing_context.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <openssl/evp.h>

#include <cstring>

namespace godot {

void HashingContext::_free_context() {
	if (_context) {
		EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(_context));
		// Resetting the pointer lets the destructor run after finish without a second free, and
		// lets start be called again.
		_context = nullptr;
	}
}

HashingContext::~HashingContext() {
	_free_context();
}

Error HashingContext::start(HashType p_type) {
	ERR_FAIL_COND_V(_context != nullptr, ERR_ALREADY_IN_USE);
	const EVP_MD *md = nullptr;
	switch (p_type) {
		case HASH_MD5:
			md = EVP_md5();
			break;
		case HASH_SHA1:
			md = EVP_sha1();
			break;
		case HASH_SHA256:
			md = EVP_sha256();
			break;
		default:
			ERR_FAIL_V(ERR_UNAVAILABLE);
	}
	EVP_MD_CTX *ctx = EVP_MD_CTX_new();
	// _context is set only after both steps succeed, so a failed start can be retried. Freeing a
	// null context does nothing.
	if (ctx == nullptr || EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
		EVP_MD_CTX_free(ctx);
		return FAILED;
	}
	_context = ctx;
	return OK;
}

Error HashingContext::update(const PackedByteArray &p_chunk) {
	ERR_FAIL_NULL_V(_context, ERR_UNCONFIGURED);
	// An empty chunk is refused, but the hash in progress stays usable.
	ERR_FAIL_COND_V(p_chunk.size() == 0, FAILED);
	if (EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(_context), p_chunk.ptr(), size_t(p_chunk.size())) != 1) {
		return FAILED;
	}
	return OK;
}

PackedByteArray HashingContext::finish() {
	ERR_FAIL_NULL_V(_context, PackedByteArray());
	unsigned char digest[EVP_MAX_MD_SIZE];
	unsigned int length = 0;
	PackedByteArray out;
	if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(_context), digest, &length) == 1) {
		// Cut to the real length, such as 32 bytes for SHA-256.
		out.resize(length);
		std::memcpy(out.ptrw(), digest, length);
	}
	// Released even if finalizing failed; the result is then empty.
	_free_context();
	return out;
}

void HashingContext::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "type"), &HashingContext::start);
	ClassDB::bind_method(D_METHOD("update", "chunk"), &HashingContext::update);
	ClassDB::bind_method(D_METHOD("finish"), &HashingContext::finish);

	BIND_ENUM_CONSTANT(HASH_MD5);
	BIND_ENUM_CONSTANT(HASH_SHA1);
	BIND_ENUM_CONSTANT(HASH_SHA256);
}

} // namespace godot
