#include "scan/line_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ostrafel {
namespace {

bool holds(std::string_view line, std::string_view word) {
  return line.find(word) != std::string_view::npos;
}

std::int64_t placeOf(std::string_view line, std::string_view word, std::size_t from = 0) {
  const std::size_t at = line.find(word, from);
  return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
}

// The words of a whole line, each looked for on its own.
LineWords wordsOfWholeLine(std::string_view line) {
  LineWords words;
  words.namedAt = placeOf(line, "Transform DEF=");
  words.transform = holds(line, "Transform");
  words.closing = holds(line, "</Transform");
  words.opening = holds(line, "<Transform");
  words.mesh = holds(line, "ifs");
  words.pointData = words.mesh && holds(line, "pointData");
  std::string_view marked = line;
  while (!marked.empty() && (marked.back() == ' ' || marked.back() == '\t')) marked.remove_suffix(1);
  words.selfClosed = marked.ends_with("/>");
  words.blenderLine = blenderTransformLine(line);
  return words;
}

// Whether the first bytes of a line, `start`, show it out of Blender's
// layout whatever follows: after a UTF-8 byte-order mark (or its start),
// spaces and tabs they do not begin with "<Transform DEF=\"" (nor are they
// its start), or a byte other than a space or a tab follows the first
// double quote after it.
bool outOfLayoutFrom(std::string_view start) {
  const std::string_view opening = "<Transform DEF=\"";
  const std::string_view mark = "\xEF\xBB\xBF";
  if (mark.starts_with(start)) return false;
  if (start.starts_with(mark)) start.remove_prefix(mark.size());
  start.remove_prefix(std::min(start.find_first_not_of(" \t"), start.size()));
  if (!start.starts_with(opening)) return !opening.starts_with(start);
  const std::size_t quote = start.find('"', opening.size());
  return quote != std::string_view::npos && start.find_first_not_of(" \t", quote + 1) != std::string_view::npos;
}

std::string describe(const LineWords& w) {
  std::string text = "named at " + std::to_string(w.namedAt) + ": ";
  for (bool b : {w.transform, w.closing, w.opening, w.mesh, w.pointData, w.selfClosed, w.blenderLine}) {
    text += b ? '1' : '0';
  }
  return text;
}

// Feeds `line` in the pieces that the cuts at `cuts` (ascending) make and
// checks the words and places against those of the whole line, and the
// words that one search of the whole line finds too; after each piece,
// whether the line is known to be out of Blender's layout.
void expectWordsOfWholeLine(std::string_view line, const std::vector<std::size_t>& cuts) {
  LineWordsFinder finder;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    finder.add(line.substr(from, cut - from));
    from = cut;
    EXPECT_EQ(finder.outOfLayout(), outOfLayoutFrom(line.substr(0, cut))) << "after " << cut << " bytes";
  }
  finder.add(line.substr(from));
  EXPECT_EQ(finder.outOfLayout(), outOfLayoutFrom(line));
  if (finder.outOfLayout()) {
    EXPECT_FALSE(finder.words().blenderLine);
  }
  EXPECT_EQ(finder.length(), line.size());
  const LineWords whole = wordsOfWholeLine(line);
  EXPECT_EQ(describe(finder.words()), describe(whole));
  EXPECT_EQ(describe(lineWordsOf(line)), describe(whole));
  const std::int64_t named = whole.namedAt;
  EXPECT_EQ(finder.namedAt(), named);
  EXPECT_EQ(finder.mesh(), holds(line, "ifs"));
  if (named >= 0) {
    EXPECT_EQ(finder.quoteAt(), placeOf(line, "\"", static_cast<std::size_t>(named) + 14));
  } else {
    EXPECT_EQ(finder.quoteAt(), -1);
  }
}

// Every word, cut by a piece's start at every place in it, once with a short
// piece before it and once with a long one, and twice in a line, so that only
// the first is the place.
TEST(LineWordsFinder, FindsEachWordCutAtEveryPlace) {
  const std::vector<std::string> words = {"Transform",      "</Transform", "<Transform",
                                          "Transform DEF=", "ifs",         "pointData"};
  for (const std::string& word : words) {
    for (const std::string& before : {std::string(""), std::string("12"), std::string(40, '7')}) {
      const std::string line = before + word + " 1 2 \"" + word + "\" 3";
      for (std::size_t cut = 1; cut < word.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << word << " after " << before.size() << " bytes, cut after "
                                        << cut << " of its bytes");
        const std::size_t at = before.size() + cut;
        expectWordsOfWholeLine(line, {at});
        // The word in three pieces: up to the cut, one byte, and the rest.
        if (at + 1 < line.size()) expectWordsOfWholeLine(line, {at, at + 1});
        // Every byte a piece of its own.
        std::vector<std::size_t> bytes;
        for (std::size_t i = 1; i < line.size(); ++i) bytes.push_back(i);
        expectWordsOfWholeLine(line, bytes);
      }
    }
  }
}

// "/>" at the line's end with spaces and tabs after it, however the pieces
// cut them, and the places where the end is not "/>".
TEST(LineWordsFinder, TellsASelfClosedEndAcrossPieces) {
  const std::vector<std::string> lines = {"<Transform/>",  "<Transform />  \t", "<Transform/ >",
                                          "<Transform>/",  "/>",                 "/> \t \t",
                                          ">",             " >",                 "x/>x",
                                          "<Transform /", "",                   "  \t"};
  for (const std::string& line : lines) {
    for (std::size_t a = 0; a <= line.size(); ++a) {
      for (std::size_t b = a; b <= line.size(); ++b) {
        SCOPED_TRACE(testing::Message() << "\"" << line << "\" cut at " << a << " and " << b);
        expectWordsOfWholeLine(line, {a, b});
      }
    }
  }
}

// A Transform line in Blender's layout, and lines that come close to it,
// cut by two piece starts at every place: the pieces tell the layout as
// the whole line does.
TEST(LineWordsFinder, TellsBlendersLayoutAcrossPieces) {
  const std::vector<std::string> lines = {
      "<Transform DEF=\"pointData_001_TRANSFORM\"",
      "  <Transform DEF=\"pointData_001_TRANSFORM\" \t ",
      "<Transform DEF=\"a_TRANSFORM\"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
      "<Transform DEF=\"_TRANSFORM\"",
      "<Transform DEF=\"a_TRANSFORM\" translation=\"1 2 3\"",
      "\t\t \t<Transform DEF=\"a_TRANSFORM\"",
      "<Group translation=\"1 2 3\"><Transform DEF=\"a_TRANSFORM\"",
      "<Group DEF='g'><Transform DEF=\"a_TRANSFORM\"",
      "</Transform><Transform DEF=\"a_TRANSFORM\"",
      "text <Transform DEF=\"a_TRANSFORM\"",
      "<Transform DEF=\"a_TRANSFORM\" x",
      "<Transform DEF=\"a\"b_TRANSFORM\"",
      "\xEF\xBB\xBF<Transform DEF=\"a_TRANSFORM\"",
      "\xEF\xBB\xBF \t<Transform DEF=\"a_TRANSFORM\"",
      "\xEF\xBB<Transform DEF=\"a_TRANSFORM\"",
      " \xEF\xBB\xBF<Transform DEF=\"a_TRANSFORM\"",
      "<Transform DEF=\"a_TRANSFORM\">",
      "<Transform DEF='a_TRANSFORM'",
      "<Transform DEF=\"a_TRANSFORM",
      "<Transform DEF=\"",
      "x<Transform DEF=\"a_TRANSFORM\"",
      "<Transform DEF=x <Transform DEF=\"a_TRANSFORM\"",
      "<Transform DEF=\"a_TRANSFORM\" <Transform DEF=\"b_TRANSFORM\"",
      "Transform DEF=\"a_TRANSFORM\"",
      "<Transform  DEF=\"a_TRANSFORM\""};
  for (const std::string& line : lines) {
    for (std::size_t a = 0; a <= line.size(); ++a) {
      for (std::size_t b = a; b <= line.size(); ++b) {
        SCOPED_TRACE(testing::Message() << "\"" << line << "\" cut at " << a << " and " << b);
        expectWordsOfWholeLine(line, {a, b});
      }
    }
  }
  EXPECT_TRUE(lineWordsOf(lines[0]).blenderLine);
  EXPECT_TRUE(lineWordsOf(lines[1]).blenderLine);
  EXPECT_FALSE(lineWordsOf(lines[4]).blenderLine);
  EXPECT_TRUE(lineWordsOf(lines[5]).blenderLine);
  for (std::size_t i = 6; i <= 11; ++i) EXPECT_FALSE(lineWordsOf(lines[i]).blenderLine) << lines[i];
}

// The first double quote after "Transform DEF=", where the quote or the
// words are cut, and none before the end of "Transform DEF=" counts.
TEST(LineWordsFinder, FindsTheFirstQuoteAfterTheDefWord) {
  const std::vector<std::string> lines = {
      "<Transform DEF=\"pointData_1_TRANSFORM\"", "\"x\" <Transform DEF=\"a\"",
      "<Transform DEF=x\"", "<Transform DEF=", "Transform DEF=\"", "\"Transform DEF=",
      "Transform DEF=Transform DEF=\"b\""};
  for (const std::string& line : lines) {
    for (std::size_t a = 0; a <= line.size(); ++a) {
      SCOPED_TRACE(testing::Message() << line << " cut at " << a);
      expectWordsOfWholeLine(line, {a});
    }
  }
}

// Lines put together from the words and what lies around them, in pieces
// of random sizes.
TEST(LineWordsFinder, RandomLinesInRandomPieces) {
  const std::vector<std::string> parts = {
      "Transform", "Trans", "form", "<", "</", " DEF=", "DEF=", "'", "\"", "ifs", "if", "s",
      "pointData", "point", "Data", "/>", "/", ">", " ", "\t", "7", "0.5 1.25 3", "\xe9",
      "<Transform DEF=\"", "<Transform DEF=\"", "<Transform DEF", "_TRANSFORM\"", "_TRANSFORM\" \t",
      "\xEF\xBB\xBF", "\xEF\xBB"};
  std::mt19937 random(20261221);
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    const int count = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < count; ++i) line += parts[random() % parts.size()];
    std::vector<std::size_t> cuts;
    for (std::size_t at = 1 + random() % 5; at < line.size(); at += 1 + random() % 5) cuts.push_back(at);
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << line);
    expectWordsOfWholeLine(line, cuts);
  }
}

// The one search of a whole line against a search for each word on its own,
// in lines of the words that the search looks for byte by byte ("T", "i")
// around the places where sixteen bytes at a time end.
TEST(LineWordsOf, OneSearchFindsWhatEachSearchFinds) {
  const std::vector<std::string> parts = {
      "<Transform", "</Transform", "Transform DEF=", "Transform", "<", "/", " DEF=", "DEF",
      "ifs", "if", "fs", "<Transform DEF=", "</Transform DEF=", "T", "x", " ", "\"", "\xc3\xa9",
      "pointData_0001_TRANSFORM", "              ", "/>", "=", "\t", "<Transform DEF=\"",
      "_TRANSFORM\""};
  std::mt19937 random(99);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) line += parts[random() % parts.size()];
    SCOPED_TRACE(line);
    const LineWords words = lineWordsOf(line);
    EXPECT_EQ(describe(words), describe(wordsOfWholeLine(line)));
    EXPECT_EQ(words.accepted(), holds(line, "Transform DEF=") && !holds(line, "ifs"));
  }
}

TEST(LineWordsFinder, KeepsTheLastBytesBeforeThePiece) {
  LineWordsFinder finder;
  finder.add("abc");
  EXPECT_EQ(finder.keptBefore(), "");
  finder.add("defghijklmnopqrstuvwxyz");
  EXPECT_EQ(finder.keptBefore(), "abc");
  finder.add("0");
  EXPECT_EQ(finder.keptBefore(), "klmnopqrstuvwxyz");
  finder.add("1");
  EXPECT_EQ(finder.keptBefore(), "lmnopqrstuvwxyz0");
}

}  // namespace
}  // namespace ostrafel
