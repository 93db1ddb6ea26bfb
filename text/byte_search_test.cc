#include "text/byte_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace ostrafel {
namespace {

// A byte at a time, as the searches' results are defined.
std::size_t lineEndsByteByByte(std::string_view bytes, bool afterCr) {
  std::size_t count = 0;
  bool cr = afterCr;
  for (char c : bytes) {
    if (c == '\r' || (c == '\n' && !cr)) ++count;
    cr = c == '\r';
  }
  return count;
}

std::size_t firstOfByteByByte(std::string_view bytes, std::string_view stops) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (stops.find(bytes[i]) != std::string_view::npos) return i;
  }
  return bytes.size();
}

// Texts of every length around the blocks' size and the lanes' flush, of
// the bytes that the searches tell apart, each also read from every offset.
TEST(ByteSearch, CountsLineEndsAsByteByByte) {
  const std::string kinds[] = {"\n", "\r", "\r\n", "a\n", "ab\r", "\n\r", "abcdefgh"};
  std::mt19937 random(7);
  for (std::size_t length : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 100u, 4079u, 4080u, 4097u, 9000u}) {
    for (int round = 0; round < 4; ++round) {
      std::string text;
      while (text.size() < length) text += kinds[random() % std::size(kinds)];
      text.resize(length);
      for (std::size_t from = 0; from < std::min<std::size_t>(text.size(), 20); ++from) {
        const std::string_view bytes = std::string_view(text).substr(from);
        for (bool afterCr : {false, true}) {
          EXPECT_EQ(countLineEnds(bytes, afterCr), lineEndsByteByByte(bytes, afterCr))
              << "length " << length << " from " << from << " afterCr " << afterCr;
        }
      }
    }
  }
}

TEST(ByteSearch, CountsLongRunsOfOneLineEnd) {
  // More than 255 blocks of line ends, which the lanes count one block at a time.
  for (const std::string_view end : {"\n", "\r", "\r\n"}) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += end;
    EXPECT_EQ(countLineEnds(text, false), 20000u) << end.size();
    EXPECT_EQ(countLineEnds(text, true), end == "\n" ? 19999u : 20000u);
  }
}

TEST(ByteSearch, FindsTheFirstOfTheStopsAsByteByByte) {
  const std::string_view stops = "'<&\t\n\r";
  std::mt19937 random(11);
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 40u, 1000u}) {
    for (std::size_t at = 0; at <= length; at += 1 + length / 37) {
      for (char stop : stops) {
        std::string text(length, 'x');
        for (char& c : text) c = static_cast<char>('0' + random() % 40);  // digits to 'W', no stop
        if (at < length) text[at] = stop;
        const char* const begin = text.data();
        EXPECT_EQ(findFirstOf(begin, begin + text.size(), stops) - begin,
                  static_cast<std::ptrdiff_t>(firstOfByteByByte(text, stops)))
            << "length " << length << " at " << at << " stop " << int(stop);
      }
    }
  }
  // A byte after the first kMostStops of them is no stop.
  const std::string text = "abcdefghij";
  EXPECT_EQ(findFirstOf(text.data(), text.data() + text.size(), "01234567j"), text.data() + text.size());
  EXPECT_EQ(findFirstOf(text.data(), text.data() + text.size(), "0123456j"), text.data() + 9);
}

// Among bytes that the chunks' first test takes for line ends (the tab and
// the other control bytes below the CR, and the bytes with the high bit,
// which a signed comparison would), the first of the quote, "<", LF or CR,
// wherever it stands in and around a chunk of 64, and none where none is.
TEST(ByteSearch, FindsTheFirstOfTwoOrALineEndAsByteByByte) {
  const std::string_view stops = "'<\n\r";
  const char fillers[] = {'\t', '\0', '\x0b', '\x0c', '\x0e', '\x80', '\xff', '"', '&'};
  std::mt19937 random(13);
  for (std::size_t length : {0u, 1u, 15u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u}) {
    for (std::size_t at = 0; at <= length; at += 1 + length / 41) {
      for (char stop : stops) {
        std::string text(length, 'x');
        for (char& c : text) {
          c = random() % 8 == 0 ? fillers[random() % std::size(fillers)] : static_cast<char>('0' + random() % 10);
        }
        if (at < length) text[at] = stop;
        const char* const begin = text.data();
        EXPECT_EQ(findFirstOfOrLineEnd(begin, begin + text.size(), '\'', '<') - begin,
                  static_cast<std::ptrdiff_t>(firstOfByteByByte(text, stops)))
            << "length " << length << " at " << at << " stop " << int(stop);
      }
    }
  }
}

}  // namespace
}  // namespace ostrafel
