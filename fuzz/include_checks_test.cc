/*
 * Runs includeFault() on the worked example, first as it stands and then with changes, and looks
 * at whether the returned text is empty. joined() turns lines into bytes and curve() gives the
 * matching expectation, so a test can alter the lines, the bytes or the counts and leave the rest
 * right. Except in the test of name lengths, a fault only has to be there, whatever it says.
 */
#include "fuzz/include_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/worked_example.h"

namespace ostrafel {
namespace {

const std::vector<std::string>& kCurveLines = workedExampleLines();

std::string joined(const std::vector<std::string>& lines) {
  std::string bytes;
  // The lines come without their ends; one that is a lone CR becomes CR CR LF.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The defaults are the worked example's own counts, so a test names only the count it wants to be
// wrong.
IncludeExpectation curve(std::int64_t pointData = 2, std::int64_t records = 2) {
  IncludeExpectation e;
  e.headerName = "curve";
  e.pointDataCount = pointData;
  e.recordCount = records;
  return e;
}

TEST(IncludeChecks, TheWorkedExamplePasses) {
  const std::string bytes = joined(kCurveLines);
  ASSERT_EQ(kCurveLines.size(), 81u);
  ASSERT_EQ(bytes.size(), 1853u);
  EXPECT_EQ(includeFault(bytes, curve()), "");
}

TEST(IncludeChecks, TheHeaderAlonePassesWithoutPointData) {
  const std::string header = joined({kCurveLines.begin(), kCurveLines.begin() + 6});
  EXPECT_EQ(header.size(), 174u);
  EXPECT_EQ(includeFault(header, curve(0, 0)), "");
  // Records without point data are fine: a file that ends after the header has no spheres to
  // count.
  EXPECT_EQ(includeFault(header, curve(0, 3)), "");
  EXPECT_NE(includeFault(header, curve(1, 1)), "");
  EXPECT_NE(includeFault(joined(kCurveLines), curve(0, 0)), "");
}

// Each change of one line of the worked example must be caught.
TEST(IncludeChecks, EveryBrokenPromiseIsCaught) {
  struct Case {
    const char* what;
    std::size_t line;  // 1-based
    std::string text;
  };
  const Case cases[] = {
      {"script in a value", 11, "#declare pointArray[0][1] = 0.1#fopen ;"},
      {"a double quote in a value", 10, "#declare pointArray[0][0] = <1.000, 0.5\", 2.000>  ;"},
      {"a letter in a prism point", 20, "    <1.000,2.00x>,"},
      {"a directive in a sphere's radius", 73,
       "     sphere{<0,0,0>, #include translate <1.000, 0.500, 2.000>  }"},
      {"the array's count", 8, "#declare pointDataCount = 3 ;"},
      {"a prism count", 19, "    0, 1, 2,"},
      {"the prism closed by another point", 22, "    <3.250,-0.750>"},
      {"the lathe's count", 39, "      3,"},
      {"a lathe point", 41, "      <3.250,9.000>"},
      {"a sweep's count", 49, "     3,"},
      {"the sweep's first sphere", 50, "     <3.250, 1.000, -0.750> , 0.200*sf, "},
      {"the sweep's last sphere keeps its comma", 66, "     <3.250, 1.000, -0.750> , 0.200*sf, "},
      {"a cone that joins nothing", 80, "     cone{<1.000, 0.500, 2.000> ,0.100,<1.000, 0.500, 2.000> ,0.100}"},
      {"a declared name that is no identifier", 16, "#declare my-curve_prism_z ="},
      {"a name that begins with a digit", 26, "#declare 2curve_prism_y ="},
      {"two prefixes", 36, "#declare other_lathe ="},
      {"a lone CR inside a line", 44, "//--- cubic\rspline sweep"},
      {"the header names another file", 1, "//   pointData from other.x3d"},
      {"a control character in the header", 1, "//   pointData from cur\tve.x3d"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that exactly one line is wrong. The prism count, for example,
    // becomes 2 where 2 + 1 = 3 is due.
    std::vector<std::string> lines = kCurveLines;
    lines[c.line - 1] = c.text;
    EXPECT_NE(includeFault(joined(lines), curve()), "") << c.what;
  }
}

// Record 2 at record 1's place, spelt otherwise: the cone between them is
// left out, and a file that holds it breaks the promise.
TEST(IncludeChecks, NoConeBetweenRecordsAtOnePlace) {
  std::string bytes = joined(kCurveLines);
  // The same point is written in three ways: x, y, z in full, x and z in one prism, x and y in the
  // other prism and the lathe. All must change together, or the fault found would be a mismatch
  // with the point array.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"3.250, 1.000, -0.750", "1.0, 0.5, 2"},
                                 {"3.250,-0.750", "1.0,2"},
                                 {"3.250,1.000", "1.0,0.5"}}) {
    // The search resumes at the replaced text. This ends because no replacement contains the text
    // it replaces.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
      bytes.replace(at, from.size(), to);
    }
  }
  const std::string cone = "     cone{<1.000, 0.500, 2.000> ,0.100,<1.0, 0.5, 2> ,0.200}\r\n";
  ASSERT_NE(bytes.find(cone), std::string::npos);
  // The reader skips the pair, so the cone still in the file stands where the closing brace
  // belongs.
  EXPECT_NE(includeFault(bytes, curve()), "");
  bytes.erase(bytes.find(cone), cone.size());
  EXPECT_EQ(includeFault(bytes, curve()), "");
}

// POV-Ray takes names of up to 255 characters: prefix + "_sweep_linear".
TEST(IncludeChecks, DeclaredNamesFitPovRay) {
  // "_sweep_linear" has 13 characters: 242 + 13 = 255 just fits and 243 + 13 = 256 does not. The
  // other suffixes are shorter, so with 243 only this name is too long.
  for (const std::size_t prefix : {242u, 243u}) {
    std::vector<std::string> lines = kCurveLines;
    for (std::string& line : lines) {
      // "#declare " takes 9 characters and "curve" the next 5. Changing every such line keeps the
      // prefixes equal.
      if (line.starts_with("#declare curve_")) line.replace(9, 5, std::string(prefix, 'c'));
    }
    const std::string fault = includeFault(joined(lines), curve());
    if (prefix == 242) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find("longer than 255 characters"), std::string::npos) << fault;
    }
  }
}

TEST(IncludeChecks, LineEndsAndLengthAreChecked) {
  const std::string bytes = joined(kCurveLines);
  EXPECT_NE(includeFault(bytes.substr(0, bytes.size() - 2), curve()), "") << "no final CR LF";
  // The last line takes 8 bytes with its CR LF; the ninth is the line feed before it, so the rest
  // ends in a CR alone.
  EXPECT_NE(includeFault(bytes.substr(0, bytes.size() - 9), curve()), "") << "cut short";
  std::string lf = bytes;
  // The first two lines become one that holds a line feed.
  lf.replace(lf.find("\r\n"), 2, "\n");
  EXPECT_NE(includeFault(lf, curve()), "") << "a bare LF";
  EXPECT_NE(includeFault(bytes + "\r\n", curve()), "") << "a line after the cones";
  EXPECT_NE(includeFault(bytes, curve(2, 3)), "") << "one sphere per record";
  // Refused even with no point data expected, because there is no final CR LF.
  EXPECT_NE(includeFault("", curve(0, 0)), "") << "an empty file";
}

TEST(IncludeChecks, AnyHeaderNameWithoutControlsWhenNoneIsExpected) {
  std::vector<std::string> lines(kCurveLines.begin(), kCurveLines.begin() + 6);
  // The byte 0xe9, the blank and the question mark are all above the control range; the blank also
  // ends the hex escape.
  lines[0] = "//   pointData from kurv\xe9 ?.x3d";
  // headerName stays unset and both counts stay 0, which suits a header alone.
  IncludeExpectation any;
  EXPECT_EQ(includeFault(joined(lines), any), "");
}

}  // namespace
}  // namespace ostrafel
