/*
 * Checks the conversion of names in both directions, for well-formed UTF-8 and for bytes that are
 * not.
 */
#include "text/native_text.h"

#include <gtest/gtest.h>

namespace ostrafel {
namespace {

TEST(NativeText, Utf8BothWays) {
  EXPECT_EQ(fromNative("/tmp/kurv\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.x3d"),
            u"/tmp/kurv\u00E9 \u20AC \U0001F600.x3d");
  EXPECT_EQ(toNative(u"/tmp/kurv\u00E9 \u20AC \U0001F600.x3d"),
            "/tmp/kurv\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.x3d");
}

TEST(NativeText, BytesThatAreNotUtf8SurviveTheRoundTrip) {
  // A Latin-1 letter, a cut sequence, an encoded surrogate, an overlong slash, and two bytes that
  // UTF-8 never uses.
  const std::string names[] = {"caf\xE9.x3d", "\xC3", "\xED\xA0\x80", "\xC0\xAF", "a\xFF\xFE"};
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(toNative(fromNative(name)), name);
  }
  EXPECT_EQ(fromNative("caf\xE9"), u"caf\xDCE9");
}

}  // namespace
}  // namespace ostrafel
