#include "scan/text_ops.h"

#include <gtest/gtest.h>

#include <limits>

namespace ostrafel {
namespace {

TEST(DecimalText, WritesSignedValuesPlainly) {
  EXPECT_EQ(decimalText(0), u"0");
  EXPECT_EQ(decimalText(7), u"7");
  EXPECT_EQ(decimalText(-42), u"-42");
  EXPECT_EQ(decimalText(5000), u"5000");
  EXPECT_EQ(decimalText(std::numeric_limits<std::int64_t>::max()), u"9223372036854775807");
  EXPECT_EQ(decimalText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

}  // namespace
}  // namespace ostrafel
