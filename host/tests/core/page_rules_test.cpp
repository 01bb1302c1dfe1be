#include "core/page_rules.h"

#include <gtest/gtest.h>

#include "core/case_name.h"

namespace velmaro {
namespace {

struct PageCase {
  std::string name;
  std::string url;
  bool dev_build;
  bool allowed;
};

class PageOpenerScope : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageOpenerScope, AllowsOnlyThePortalOrigin) {
  const Status checked = check_page_address(GetParam().url, "http://127.0.0.1:3000", GetParam().dev_build);
  EXPECT_EQ(checked.ok(), GetParam().allowed);
  if (!checked) {
    EXPECT_FALSE(checked.error().sentence.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PageOpenerScope,
    ::testing::Values(PageCase{"reset_page", "http://127.0.0.1:3000/reset?email=a%40b.c", false, true},
                      PageCase{"origin_alone", "http://127.0.0.1:3000", false, true},
                      PageCase{"query_without_path", "http://127.0.0.1:3000?x=1", false, true},
                      PageCase{"scheme_and_host_in_capitals", "HTTP://127.0.0.1:3000/sso", false, true},
                      PageCase{"other_port", "http://127.0.0.1:3001/", false, false},
                      PageCase{"https_instead_of_http", "https://127.0.0.1:3000/", false, false},
                      PageCase{"default_port", "http://127.0.0.1/", false, false},
                      PageCase{"other_host", "http://evil.example/", false, false},
                      PageCase{"credentials_before_another_host", "http://127.0.0.1:3000@evil.example/", false, false},
                      PageCase{"backslash_trick", "http://127.0.0.1:3000\\@evil.example/", false, false},
                      PageCase{"space_inside", "http://127.0.0.1:3000/ x", false, false},
                      PageCase{"percent_in_host", "http://127.0.0.%31:3000/", false, false},
                      PageCase{"javascript", "javascript:alert(1)", false, false},
                      PageCase{"file", "file:///etc/passwd", false, false},
                      PageCase{"relative", "/reset", false, false},
                      PageCase{"no_slashes", "http:127.0.0.1:3000/", false, false},
                      PageCase{"port_beyond_range", "http://127.0.0.1:70000/", false, false},
                      PageCase{"dev_server_in_dev_build", "http://127.0.0.1:1420/", true, false},
                      PageCase{"portal_in_dev_build", "http://127.0.0.1:3000/sso/start", true, true},
                      PageCase{"empty", "", false, false}),
    testing::CaseName());

TEST(PageOpenerScope, DevServerIsRefusedEvenAsThePortal) {
  EXPECT_FALSE(check_page_address("http://127.0.0.1:1420/x", "http://127.0.0.1:1420", true));
  EXPECT_TRUE(check_page_address("http://127.0.0.1:1420/x", "http://127.0.0.1:1420", false));
}

TEST(WebOrigins, NormaliseDefaultPortsAndCase) {
  EXPECT_EQ(web_origin("https://Portal.Example.com/a"), (WebOrigin{"https", "portal.example.com", 443}));
  EXPECT_EQ(web_origin("http://[::1]:8080/"), (WebOrigin{"http", "[::1]", 8080}));
  EXPECT_EQ(web_origin("http://[::1"), std::nullopt);
  EXPECT_EQ(web_origin("http://:80/"), std::nullopt);
}

}  // namespace
}  // namespace velmaro
