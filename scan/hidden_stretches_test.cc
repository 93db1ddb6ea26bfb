/*
 * Feeds small X3D texts to HiddenStretches in blocks, then asks line by line whether a comment or
 * CDATA section touches the line. Each expected result is a string with one mark per line, so a
 * case can be read beside its text. A second test follows the open stretch from block to block.
 */
#include "scan/hidden_stretches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrafel {
namespace {

// Which of the lines of `text` touch a stretch, the text given to the
// stretches in blocks of `block` bytes.
std::string hiddenLines(const std::string& text, std::size_t block,
                        HiddenStretches::Inside inside = HiddenStretches::Inside::nothing) {
  HiddenStretches hidden(inside);
  for (std::size_t at = 0; at < text.size(); at += block) {
    hidden.blockRead(std::string_view(text).substr(at, block));
  }
  // The whole text is read before the first question, so a stretch still open at the end counts
  // too. Lines are asked in order because touches() forgets stretches that end before `from`.
  std::string marks;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    marks.push_back(hidden.touches(start, end) ? 'h' : '.');
    start = end + 1;
  }
  return marks;
}

TEST(HiddenStretchesTest, FindsCommentsAndCdataSectionsInBlocksOfAnySize) {
  struct Case {
    const char* what;
    std::string text;
    std::string marks;  // per line: h for hidden
    HiddenStretches::Inside inside = HiddenStretches::Inside::nothing;
  };
  // A closing may not share bytes with its opening: in "<!-->" the body begins at offset 4 and the
  // ">" lies at 4, below 4 + 2, while in "<!---->" it lies at 6 and closes.
  const std::vector<Case> cases = {
      {"none", "<X3D>\n<Transform DEF=\"a_TRANSFORM\"\n</X3D>", "..."},
      {"the DOCTYPE is none", "<!DOCTYPE X3D>\n<Transform DEF=\"a_TRANSFORM\"", ".."},
      {"a comment over lines", "a\n<!-- b\n<Transform DEF=\"a_TRANSFORM\"\n-->\nc", ".hhh."},
      {"a comment on one line", "<!-- <Transform> -->\n<Transform DEF=\"a_TRANSFORM\"", "h."},
      {"a CDATA section", "<![CDATA[\n<Transform DEF=\"a_TRANSFORM\"\n]]>\nx", "hhh."},
      {"--> does not close CDATA", "<![CDATA[\n-->\nT\n]]>\nx", "hhhh."},
      {"]]> does not close a comment", "<!--\n]]>\nT\n-->\nx", "hhhh."},
      {"<!--> opens only", "<!-->\nT\n-->\nx", "hhh."},
      {"the empty comment", "<!---->\nx", "h."},
      {"open to the end", "x\n<!--\nT", ".hh"},
      {"an opening cut by the end", "x\n<!-", ".h"},
      {"<! of no opening", "a<!b\n<!-x\nc", "..."},
      {"two in turn", "<!-- a -->\nb\n<![CDATA[ c ]]>\nd", "h.h."},
      {"opened before the text", "a\n-->\nb", "hh.", HiddenStretches::Inside::comment},
      {"a CDATA section opened before", "a\n]]>\nb", "hh.", HiddenStretches::Inside::cdata},
  };
  for (const Case& c : cases) {
    // Blocks of 1 to 3 bytes split even "<!--", so matching must carry over between calls; 1000
    // holds any of these texts whole.
    for (std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{1000}}) {
      EXPECT_EQ(hiddenLines(c.text, block, c.inside), c.marks) << c.what << ", blocks of " << block;
    }
  }
}

TEST(HiddenStretchesTest, TellsWhatIsOpenAtTheEnd) {
  HiddenStretches hidden;
  hidden.blockRead("<!-- a ");
  EXPECT_EQ(hidden.inside(), HiddenStretches::Inside::comment);
  hidden.blockRead("--> <![CDATA[");
  EXPECT_EQ(hidden.inside(), HiddenStretches::Inside::cdata);
  hidden.blockRead("]]>");
  EXPECT_EQ(hidden.inside(), HiddenStretches::Inside::nothing);
}

}  // namespace
}  // namespace ostrafel
