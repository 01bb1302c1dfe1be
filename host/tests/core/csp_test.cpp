/*
 * Pins the exact Content-Security-Policy text built from a portal origin and a development flag,
 * including directive order, separators and the absence of a trailing semicolon.
 */
#include "core/csp.h"

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(ContentSecurityPolicy, ReleaseBuildListsTheDirectivesInOrder) {
  EXPECT_EQ(content_security_policy("https://portal.example.com", false),
            "default-src 'self'; "
            "img-src 'self' data: blob: https://portal.example.com; "
            "media-src 'self' blob:; "
            "style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' https://portal.example.com; "
            "frame-src 'self' blob:");
}

// With the flag set, img-src widens from the portal origin to any https source, and local loopback
// servers join img-src and connect-src, plus a websocket origin in connect-src.
TEST(ContentSecurityPolicy, DevelopmentBuildAddsTheLocalServers) {
  EXPECT_EQ(content_security_policy("https://portal.example.com", true),
            "default-src 'self'; "
            "img-src 'self' data: blob: https: http://127.0.0.1:4310 http://127.0.0.1:3000 http://localhost:3000; "
            "media-src 'self' blob:; "
            "style-src 'self' 'unsafe-inline'; "
            "connect-src 'self' https://portal.example.com http://127.0.0.1:4310 http://127.0.0.1:3000 "
            "http://localhost:3000 ws://127.0.0.1:1420; "
            "frame-src 'self' blob:");
}

}  // namespace
}  // namespace velmaro
