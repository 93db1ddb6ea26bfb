#include "textio/text_line_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testing/doubles/memory_file_system.h"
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
    // Lines one by one, runs of lines short enough to be gathered, and runs
    // whose whole blocks are written straight.
    const std::string shortRun = std::string(98, 'x') + "\r\n";
    const std::string longRun = std::string(kWriteBlockSize + 10, 'y') + "\r\n";
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      fs.files[u"out"] = "earlier";
      TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
      EXPECT_EQ(writer.isOpen(), !fault.failCreate);
      for (int i = 0; i < 1000; ++i) {
        if (way == 0) writer.writeLine(u"0123456789");
        if (way == 1) writer.writeLines(shortRun);
        if (way == 2 && i % 100 == 0) writer.writeLines(longRun);
      }
      EXPECT_FALSE(writer.close());
      // The first failure is the one reported, not a later consequence.
      EXPECT_EQ(writer.error(), fault.cause);
      EXPECT_EQ(fs.files[u"out"], "earlier");
      EXPECT_EQ(fs.openOutputs, 0);
    }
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
  writer.writeLineBytes({"x"});
  writer.writeLines("x\r\n");
  EXPECT_EQ(writer.heldLines(), "");
  EXPECT_FALSE(writer.close());
  EXPECT_FALSE(writer.close());
}

// One run of lines of every kind: wide text, pieces of bytes, lines put
// into the buffer's room (or written as pieces where it has none left), and
// runs of lines already put together, short and long, some far beyond the
// file writer's buffer.
template <typename Write>
std::string writeMixedLines(TextLineWriter& writer, Write&& writeRun) {
  std::string expected;
  std::mt19937 random(5);
  const std::size_t lengths[] = {0, 1, 2, 9, 600, kFirstWriteBufferSize - 3, kFirstWriteBufferSize - 2,
                                 kFirstWriteBufferSize, 57000, kWriteBlockSize - 1, kWriteBlockSize + 7,
                                 3 * kWriteBlockSize};
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i % 100 == 99 ? lengths[random() % std::size(lengths)] : random() % 80;
    const std::string text(length, static_cast<char>('a' + i % 26));
    switch (i % 4) {
      case 0:
        writer.writeLine(std::u16string(text.begin(), text.end()));
        break;
      case 1:
        writer.writeLineBytes({text.substr(0, length / 2), text.substr(length / 2)});
        break;
      case 2:
        if (char* room = writer.roomForLine(length)) {
          std::memcpy(room, text.data(), length);
          writer.lineFilled(length);
        } else {
          writer.writeLineBytes({text});
        }
        break;
      default:
        writeRun(text + "\r\n");
    }
    expected += text + "\r\n";
  }
  return expected;
}

// A writer in memory holds what a file writer writes, however much; a file
// writer holds none of it for the taking.
TEST(TextLineWriter, InMemoryHoldsTheBytesAFileGets) {
  TextLineWriter memory = TextLineWriter::inMemory();
  ASSERT_TRUE(memory.isOpen());
  EXPECT_EQ(memory.heldLines(), "");
  const std::string expected = writeMixedLines(memory, [&](const std::string& run) { memory.writeLines(run); });
  EXPECT_EQ(memory.heldLines(), expected);
  EXPECT_TRUE(memory.error() == std::error_code());
  EXPECT_TRUE(memory.close());
  EXPECT_FALSE(memory.isOpen());
  EXPECT_EQ(memory.heldLines(), "");

  MemoryFileSystem fs;
  TextLineWriter file = TextLineWriter::createForWriting(fs, u"out");
  file.writeLine(u"x");
  EXPECT_EQ(file.heldLines(), "");
  EXPECT_TRUE(file.close());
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

// Every write but the last is of whole blocks, so that each begins at a
// multiple of the block's size.
void expectWholeBlocks(const std::vector<std::size_t>& writes) {
  ASSERT_GE(writes.size(), 2u);
  for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
    EXPECT_GT(writes[i], 0u) << "write " << i;
    EXPECT_EQ(writes[i] % kWriteBlockSize, 0u) << "write " << i << " of " << writes[i];
  }
}

// Lines of every length, from none to several times the buffer, as wide text
// and as pieces of bytes: the bytes come out in order, in whole blocks.
TEST(TextLineWriter, WritesInLargeBlocks) {
  RecordingFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  std::string expected;
  std::mt19937 random(3);
  const std::size_t lengths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 40, 4095, 70000, kWriteBlockSize - 1,
                                 kWriteBlockSize, 3 * kWriteBlockSize + 5};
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
  expectWholeBlocks(fs.writes);
}


// Runs of lines taken over from writers in memory, short and long, reach the
// file in order among the other lines, in whole blocks as well.
TEST(TextLineWriter, TakesOverRunsOfLinesInOrder) {
  RecordingFileSystem fs;
  TextLineWriter writer = TextLineWriter::createForWriting(fs, u"out");
  const std::string expected = writeMixedLines(writer, [&](const std::string& run) {
    TextLineWriter memory = TextLineWriter::inMemory();
    memory.writeLines(run);
    writer.writeLines(memory.heldLines());
  });
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(fs.bytes, expected);
  expectWholeBlocks(fs.writes);
}

}  // namespace
}  // namespace ostrafel
