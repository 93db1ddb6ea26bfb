#include "textio/text_line_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/memory_file_system.h"
#include "textio/text_line_reader.h"

namespace ostrafel {
namespace {

TEST(TextLineWriter, EndsEveryLineWithCrLf) {
  MemoryFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  ASSERT_TRUE(writer.isOpen());
  writer.writeLine(u"");
  writer.writeLine(u"\r");
  writer.writeLine(u"abc");
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(fs.files[u"out"], std::string("\r\n\r\r\nabc\r\n"));
}

TEST(TextLineWriter, EncodesInTheCodePageWithQuestionMarkForTheRest) {
  MemoryFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  writer.writeLine(u"\u20AC\u00E9\u0081\u0416\U0001F600!");
  EXPECT_TRUE(writer.close());
#ifdef _WIN32
  // WideCharToMultiByte replaces each half of a surrogate pair on its own.
  EXPECT_EQ(fs.files[u"out"], std::string("\x80\xE9\x81?" "??" "!\r\n"));
#else
  EXPECT_EQ(fs.files[u"out"], std::string("\x80\xE9\x81?" "?!\r\n"));
#endif
}

TEST(TextLineWriter, EveryByteRoundTrips) {
  std::string bytes;
  for (int b = 1; b < 256; ++b) {
    if (b != '\n' && b != '\r') bytes.push_back(static_cast<char>(b));
  }
  MemoryFileSystem fs;
  fs.files[u"in"] = bytes;
  TextLineReader reader = TextLineReader::openForReading(fs, u"in");
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  writer.writeLine(reader.readLine());
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(fs.files[u"out"], bytes + "\r\n");
}

TEST(TextLineWriter, LongTextsAndManyLinesArriveInOrder) {
  MemoryFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::u16string text(static_cast<std::size_t>(i % 17) * 613, static_cast<char16_t>(u'a' + i % 26));
    writer.writeLine(text);
    expected += std::string(text.begin(), text.end()) + "\r\n";
  }
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(fs.files[u"out"], expected);
}

TEST(TextLineWriter, ReplacesAnEarlierFileOnlyOnClose) {
  MemoryFileSystem fs;
  fs.files[u"out"] = "a much longer earlier file\r\n";
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  writer.writeLine(u"x");
  EXPECT_EQ(fs.files[u"out"], "a much longer earlier file\r\n");
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(fs.files[u"out"], "x\r\n");

  TextLineWriter empty = TextLineWriter::createForWriting(fs, u"out");
  EXPECT_TRUE(empty.close());
  EXPECT_EQ(fs.files[u"out"], "");
}

TEST(TextLineWriter, AnyFailureIsReportedAndLeavesTheEarlierFile) {
  struct Fault {
    const char* name;
    bool failCreate;
    long long writeLimit;
    bool failCommit;
    std::errc cause;
  };
  const Fault faults[] = {
      {"create", true, -1, false, std::errc::permission_denied},
      {"first write", false, 0, false, std::errc::no_space_on_device},
      {"a later write", false, 5000, false, std::errc::no_space_on_device},
      {"commit", false, -1, true, std::errc::io_error},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    MemoryFileSystem fs;
    fs.files[u"out"] = "earlier";
    fs.failCreate = fault.failCreate;
    fs.writeLimit = fault.writeLimit;
    fs.failCommit = fault.failCommit;
    TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
    EXPECT_EQ(writer.isOpen(), !fault.failCreate);
    for (int i = 0; i < 1000; ++i) writer.writeLine(u"0123456789");
    EXPECT_FALSE(writer.close());
    // The first failure is the one reported, not a later consequence.
    EXPECT_EQ(writer.error(), fault.cause);
    EXPECT_EQ(fs.files[u"out"], "earlier");
    EXPECT_EQ(fs.openOutputs, 0);
  }
}

TEST(TextLineWriter, AbandonedWriterLeavesNothing) {
  MemoryFileSystem fs;
  {
    TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
    writer.writeLine(u"lost");
    EXPECT_EQ(fs.openOutputs, 1);
  }
  EXPECT_EQ(fs.openOutputs, 0);
  EXPECT_EQ(fs.files.count(u"out"), 0u);
}

TEST(TextLineWriter, NotOpenDoesNothing) {
  TextLineWriter writer;
  writer.writeLine(u"x");
  EXPECT_FALSE(writer.close());
  EXPECT_FALSE(writer.close());
}

}  // namespace
}  // namespace ostrafel
