#include "textio/text_line_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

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

// An output file that keeps its bytes and the size of every write.
class RecordedOutput : public OutputFile {
 public:
  RecordedOutput(std::string& bytes, std::vector<std::size_t>& writes) : bytes_(bytes), writes_(writes) {}
  std::error_code write(const char* data, std::size_t size) override {
    bytes_.append(data, size);
    writes_.push_back(size);
    return {};
  }
  std::error_code commit() override { return {}; }

 private:
  std::string& bytes_;
  std::vector<std::size_t>& writes_;
};

class RecordingFileSystem : public MemoryFileSystem {
 public:
  std::string bytes;
  std::vector<std::size_t> writes;
  std::unique_ptr<OutputFile> createReplacement(const std::u16string&, std::error_code&) override {
    return std::make_unique<RecordedOutput>(bytes, writes);
  }
};

// Lines of every length, from none to several times the buffer, as wide text
// and as pieces of bytes: the bytes come out in order, and every write but
// the last is of at least 64 KiB.
TEST(TextLineWriter, WritesInLargeBlocks) {
  RecordingFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  std::string expected;
  std::mt19937 random(3);
  const std::size_t lengths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 40, 4095, 70000, writeBlockSize - 1,
                                 writeBlockSize, 3 * writeBlockSize + 5};
  for (int i = 0; i < 4000; ++i) {
    const std::size_t length = i % 500 == 499 ? lengths[random() % std::size(lengths)] : random() % 60;
    std::string a(length / 3, static_cast<char>('a' + i % 26));
    std::string b(length - length / 3, static_cast<char>('A' + i % 26));
    if (i % 2 == 0) {
      writer.writeLineBytes({a, "", b});
    } else {
      writer.writeLine(std::u16string(a.begin(), a.end()) + std::u16string(b.begin(), b.end()));
    }
    expected += a + b + "\r\n";
  }
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(fs.bytes, expected);
  ASSERT_GE(fs.writes.size(), 2u);
  for (std::size_t i = 0; i + 1 < fs.writes.size(); ++i) {
    EXPECT_GE(fs.writes[i], std::size_t{64 * 1024}) << "write " << i;
  }
}

}  // namespace
}  // namespace ostrafel
