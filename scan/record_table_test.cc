#include "scan/record_table.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ostrafel {
namespace {

void expectTexts(const TransformRecord& record, const std::u16string& defName, const std::u16string& x,
                 const std::u16string& y, const std::u16string& z, const std::u16string& radius) {
  EXPECT_EQ(record.defName(), defName);
  EXPECT_EQ(record.xText(), x);
  EXPECT_EQ(record.yText(), y);
  EXPECT_EQ(record.zText(), z);
  EXPECT_EQ(record.radiusText(), radius);
  EXPECT_EQ(record.positionText(), u"<" + x + u", " + y + u", " + z + u"> ");
}

// Texts of every length come back as they went in: empty ones, and ones
// whose lengths take one, two and three bytes to note.
TEST(RecordTable, GivesEachRecordsTextsBack) {
  const std::u16string lengths[] = {u"", u"1", std::u16string(127, u'7'), std::u16string(128, u'8'),
                                    std::u16string(20000, u'9')};
  RecordTable table;
  int n = 0;
  for (const std::u16string& a : lengths) {
    for (const std::u16string& b : lengths) {
      table.addRecord(TransformRecord(n % 2 ? u"pointData_" + a : b, a, b, u"-" + a, b + u" "));
      ++n;
    }
  }
  ASSERT_EQ(table.recordCount(), n);
  EXPECT_EQ(table.pointDataCount(), n / 2);
  int k = 0;
  for (const std::u16string& a : lengths) {
    for (const std::u16string& b : lengths) {
      SCOPED_TRACE(k);
      const TransformRecord record = table.recordAt(k + 1);
      expectTexts(record, k % 2 ? u"pointData_" + a : b, a, b, u"-" + a, b + u" ");
      EXPECT_EQ(isPointData(record), k % 2 == 1);
      ++k;
    }
  }
  EXPECT_THROW(table.recordAt(0), std::out_of_range);
  EXPECT_THROW(table.recordAt(n + 1), std::out_of_range);
}

// A record of the table itself can be added to it again, while the table
// grows and its bytes move.
TEST(RecordTable, TakesItsOwnRecordsAgain) {
  RecordTable table;
  table.addRecord(TransformRecord(u"pointData_1", u"1.000", u"2.000", u"3.000", u"0.100"));
  for (int i = 1; i < 5000; ++i) table.addRecord(table.recordAt(i));
  ASSERT_EQ(table.recordCount(), 5000);
  EXPECT_EQ(table.pointDataCount(), 5000);
  expectTexts(table.recordAt(5000), u"pointData_1", u"1.000", u"2.000", u"3.000", u"0.100");
}

}  // namespace
}  // namespace ostrafel
