/*
 * Checks HashingContext against known digests and against calls made in the wrong state. One test
 * hashes the same sentence in pieces of different sizes for three algorithms; the other reads the
 * error codes of misplaced calls and then uses the same context again. A digest needs start, then
 * updates, then finish, and is compared as hex text.
 */
#include <godot_cpp/classes/hashing_context.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <string>

using namespace godot;
using namespace test_util;

namespace {

using HashingContextTest = EngineTest;

} // namespace

TEST_F(HashingContextTest, DigestsMatchTheStandardVectorsInAnyChunking) {
	struct Case {
		HashingContext::HashType type;
		const char *hex;
	};
	// "The quick brown fox jumps over the lazy dog".
	const Case cases[] = {
		{ HashingContext::HASH_MD5, "9e107d9d372bb6826bd81d3542a419d6" },
		{ HashingContext::HASH_SHA1, "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12" },
		{ HashingContext::HASH_SHA256, "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592" },
	};
	const std::string text = "The quick brown fox jumps over the lazy dog";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.hex);
		// The 43-byte text goes in as 43 single bytes, then as six pieces of 7 and one of 1, then
		// whole, so the digest must not depend on where the cuts fall.
		for (size_t chunk : { size_t(1), size_t(7), text.size() }) {
			Ref<HashingContext> ctx;
			ctx.instantiate();
			ASSERT_EQ(ctx->start(c.type), OK);
			for (size_t at = 0; at < text.size(); at += chunk) {
				ASSERT_EQ(ctx->update(bytes_of(text.substr(at, chunk))), OK);
			}
			EXPECT_EQ(u8(ctx->finish().hex_encode()), c.hex);
		}
	}
}

TEST_F(HashingContextTest, MisuseIsRefusedAndTheContextCanStartAgain) {
	Ref<HashingContext> ctx;
	ctx.instantiate();
	standin::Captured out = capture([&] {
		EXPECT_EQ(ctx->update(bytes_of("x")), ERR_UNCONFIGURED);
		EXPECT_EQ(ctx->finish().size(), 0);
		ASSERT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
		EXPECT_EQ(ctx->start(HashingContext::HASH_SHA256), ERR_ALREADY_IN_USE);
		// The failed empty update leaves the session open, so finish below still returns a digest.
		EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
	});
	EXPECT_TRUE(contains(out.err, "ERROR:"));
	// An empty digest is the digest of nothing.
	EXPECT_EQ(u8(ctx->finish().hex_encode()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
	ASSERT_EQ(ctx->start(HashingContext::HASH_MD5), OK);
	ASSERT_EQ(ctx->update(bytes_of("abc")), OK);
	EXPECT_EQ(u8(ctx->finish().hex_encode()), "900150983cd24fb0d6963f7d28e17f72");
}
