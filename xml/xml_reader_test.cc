/*
 * Tests of XmlReader that feed it small documents and compare everything it reports, in order,
 * with an expected list. A log object takes the callbacks, turns each into a line of text and so
 * lets elements, attributes and faults be compared as one vector of strings. Documents are mostly
 * cut into pieces of several sizes, since the result must not depend on where the input is split.
 * Each test calls finish before it looks at the results, because faults such as an element left
 * open come only from there.
 */
#include "xml/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrafel {
namespace {

// Writes what the reader reports as text: "<name a=v ...", "</name" and
// "!line fault" for each fault.
class EventLog final : public XmlEvents {
 public:
  // The attributes of elements named `wanted` (of all when empty), but those
  // named `passedOver`.
  explicit EventLog(std::string wanted = std::string(), std::string passedOver = std::string())
      : wanted_(std::move(wanted)), passedOver_(std::move(passedOver)) {}
  // An empty filter stands for every element, so the default log asks for all attributes.
  bool wantsAttributes(std::string_view name) override { return wanted_.empty() || name == wanted_; }
  bool keepsAttribute(std::string_view name) override { return passedOver_.empty() || name != passedOver_; }
  // The views in the tag do not own their bytes, so the log copies them into strings that outlast
  // the call.
  void startElement(const XmlStartTag& tag) override {
    std::string text = "<" + std::string(tag.name);
    // The pointer is null for an element whose attributes were not wanted. Such an element logs
    // just "<name", the same text as a wanted element that has no attributes.
    if (tag.attributes != nullptr) {
      for (const XmlAttribute& a : *tag.attributes) {
        text += " " + std::string(a.name) + "=" + std::string(a.value);
      }
    }
    events.push_back(text);
    // Gets one entry for each start tag, while events also holds end tags and faults; the two
    // vectors do not share an index.
    tagLines.push_back(tag.line);
  }
  void endElement(std::string_view name, std::int64_t) override {
    events.push_back("</" + std::string(name));
  }
  // Line and text go into one string, so comparing the events checks the place of a fault along
  // with its kind and its order among the elements.
  void malformed(std::int64_t line, XmlFault fault) override {
    events.push_back("!" + std::to_string(line) + " " + std::string(faultText(fault)));
  }
  std::vector<std::string> events;
  std::vector<std::int64_t> tagLines;

 private:
  std::string wanted_;
  std::string passedOver_;
};

// Builds the string that EventLog::malformed writes, and must keep the same format. Both take the
// words from faultText, so a change of wording there leaves the expected lists valid.
std::string faultAt(std::int64_t line, XmlFault fault) {
  return "!" + std::to_string(line) + " " + std::string(faultText(fault));
}

// The events of `document` fed in pieces of `piece` bytes.
std::vector<std::string> eventsOf(std::string_view document, std::size_t piece, std::string wanted = {}) {
  EventLog log(std::move(wanted));
  XmlReader reader(log);
  // The piece size must not be zero, or the loop would never advance. substr cuts the last piece
  // at the end of the document, and an empty document leads to no feed call at all, only to
  // finish.
  for (std::size_t at = 0; at < document.size(); at += piece) reader.feed(document.substr(at, piece));
  reader.finish();
  return log.events;
}

// The document is a std::string because some cases are put together at run time, such as a
// reference with forty zeros. The events are the complete expected list, so an extra event fails a
// case just as a lost one does.
struct Case {
  const char* what;
  std::string document;
  std::vector<std::string> events;
};

// The table is built at the first call and lives until the program ends, so the reference stays
// valid for the loop that walks it.
const std::vector<Case>& cases() {
  static const std::vector<Case> kCases = {
      {"attributes in both quotes, in any order", "<a y='2' x=\"1\"/>", {"<a y=2 x=1", "</a"}},
      {"spaces around the equals sign and line ends in the tag",
       "<a\n  x \n=\r\n 'v'\r/>", {"<a x=v", "</a"}},
      {"nested elements and an end tag with a space", "<a><b c='d'></b ></a>",
       {"<a", "<b c=d", "</b", "</a"}},
      {"entity and character references", "<a v='&amp;&lt;&gt;&quot;&apos;&#x20;&#65;&#x20AC;'/>",
       {"<a v=&<>\"' A\xE2\x82\xAC", "</a"}},
      {"the other quote inside a value", "<a v=\"it's\" w='say \"hi\"'/>",
       {"<a v=it's w=say \"hi\"", "</a"}},
      {"tabs and line ends in a value become spaces, CR LF one",
       "<a v='1\t2\n3\r\n4\r5'/>", {"<a v=1 2 3 4 5", "</a"}},
      {"character references to line ends stay",
       "<a v='1&#10;2&#13;3&#9;'/>", {"<a v=1\n2\r3\t", "</a"}},
      {"declaration, DOCTYPE, comments, processing instructions and CDATA passed over",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE X3D PUBLIC \"a\" \"b>\">\n<!-- <b x='1'/> -- -->"
       "<a><?pi <c/>?><![CDATA[<d/>]]]]><!---->text &amp; > more</a>",
       {"<a", "</a"}},
      {"a DOCTYPE with an internal subset", "<!DOCTYPE a [<!ELEMENT a ANY><!-- ] -->]><a/>",
       {"<a", "</a"}},
      {"a byte-order mark and text outside", "\xEF\xBB\xBF<a/>", {"<a", "</a"}},
      {"an unknown entity where an external DTD may declare it",
       "<!DOCTYPE a SYSTEM 'a.dtd'><a v='x&nbsp;y'/>", {"<a v=xy", "</a"}},
      {"an unknown entity without a DTD", "<a v='&nbsp;'/>\n<b/>",
       {faultAt(1, XmlFault::undefinedEntity), "<b", "</b"}},
      {"a reference to no character", "<a v='&#0;'/><b v='&#xD800;'/><c v='&#;'/><d v='&;'/>",
       {faultAt(1, XmlFault::badReference), faultAt(1, XmlFault::badReference),
        faultAt(1, XmlFault::badReference), faultAt(1, XmlFault::badReference)}},
      {"a bare ampersand", "<a v='1 & 2'/><b/>", {faultAt(1, XmlFault::badReference), "<b", "</b"}},
      {"a duplicate attribute, on its own line", "<a x='1'\n   x='2'/>\n<b/>",
       {faultAt(2, XmlFault::duplicateAttribute), "<b", "</b"}},
      {"a missing closing quote: the value runs on to the next quote, and its tag to the next \">\"",
       "<a x='1 2 3/>\n<b/>\n<c y='1'/>\n<d/>", {faultAt(2, XmlFault::lessThanInValue), "<d", "</d"}},
      {"a tag inside a value is no tag", "<a v='<b/>' w=\"<c/>\"/><d/>",
       {faultAt(1, XmlFault::lessThanInValue), "<d", "</d"}},
      {"a tag inside a value after a bad reference is no tag either",
       "<a v='& <b/>'/><c v='&#0;<b/>'/><d v='&bad<b/>'/><e/>",
       {faultAt(1, XmlFault::badReference), faultAt(1, XmlFault::badReference),
        faultAt(1, XmlFault::badReference), "<e", "</e"}},
      {"the rest of a tag with a fault passes over its values whole",
       "<a x='1'y='<b/>'/><c x y = \"<b/>\"/><d it's='<b/>'/><e/>",
       {faultAt(1, XmlFault::badTag), faultAt(1, XmlFault::badAttribute), faultAt(1, XmlFault::badAttribute),
        "<e", "</e"}},
      {"references of any length",
       "<!DOCTYPE a SYSTEM 'a.dtd'><a v='x&" + std::string(40, 'n') + ";y' w='&#" + std::string(40, '0') +
           "65;&#x" + std::string(40, '0') + "41;'/>",
       {"<a v=xy w=AA", "</a"}},
      {"long references that name nothing", "<a v='&" + std::string(40, 'n') + ";'/><b v='&#" +
           std::string(40, '9') + ";'/><c v='&#x" + std::string(40, 'F') + ";'/><d/>",
       {faultAt(1, XmlFault::undefinedEntity), faultAt(1, XmlFault::badReference),
        faultAt(1, XmlFault::badReference), "<d", "</d"}},
      {"the largest character and one past it", "<a v='&#x10FFFF;&#1114111;'/><b v='&#x110000;'/><c/>",
       {"<a v=\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF", "</a", faultAt(1, XmlFault::badReference), "<c", "</c"}},
      {"attributes without a space between them", "<a x='1'y='2'/><b/>",
       {faultAt(1, XmlFault::badTag), "<b", "</b"}},
      {"an attribute without a value", "<a x y='2'/><b/>", {faultAt(1, XmlFault::badAttribute), "<b", "</b"}},
      {"an unquoted value", "<a x=1/><b/>", {faultAt(1, XmlFault::badAttribute), "<b", "</b"}},
      {"a stray less-than sign", "<a>< b/>\n1 < 2</a>",
       {"<a", faultAt(1, XmlFault::badMarkup), faultAt(2, XmlFault::badMarkup), "</a"}},
      {"a bad declaration", "<!ELEMENT a><a/>", {faultAt(1, XmlFault::badMarkup), "<a", "</a"}},
      {"an end tag that closes elements inside it", "<a><b>\n</a>",
       {"<a", "<b", faultAt(2, XmlFault::mismatchedEndTag), "</b", "</a"}},
      {"an end tag of no open element", "<a></b></a>", {"<a", faultAt(1, XmlFault::mismatchedEndTag), "</a"}},
      {"an element left open", "<a>\n<b>\n", {"<a", "<b", faultAt(3, XmlFault::unclosedElement)}},
      {"a comment left open", "<a/><!-- <b/>", {"<a", "</a", faultAt(1, XmlFault::unterminated)}},
      {"a tag left open", "<a x='1", {faultAt(1, XmlFault::unterminated)}},
  };
  return kCases;
}

TEST(XmlReaderTest, CasesInPiecesOfAnySize) {
  for (const Case& c : cases()) {
    // Pieces of one byte put a boundary inside every sequence of several bytes, such as "&amp;",
    // CR LF or "-->", so whatever the reader knows must carry over between calls. The size plus
    // one feeds the document whole and is not zero even for an empty one. The elements are spelled
    // as std::size_t because a braced list in a range for needs a single type.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, c.document.size() + 1}) {
      EXPECT_EQ(eventsOf(c.document, piece), c.events) << c.what << ", in pieces of " << piece;
    }
  }
}

TEST(XmlReaderTest, ValuesOfUnwantedElementsAreSearchedForTheQuoteAndLessThanOnly) {
  const std::string document = "<X3D a='&bad'><Transform DEF='t' translation='1 2 3'/>"
                               "<Coordinate point='1 2\n3'/><Coordinate point='4 <Transform/>'/>"
                               "<Coordinate point='<Transform/>\n'/></X3D>";
  EXPECT_EQ(eventsOf(document, 5, "Transform"),
            (std::vector<std::string>{"<X3D", "<Transform DEF=t translation=1 2 3", "</Transform",
                                      "<Coordinate", "</Coordinate", faultAt(2, XmlFault::lessThanInValue),
                                      faultAt(2, XmlFault::lessThanInValue), "</X3D"}));
}

TEST(XmlReaderTest, AttributesNotKeptArePassedOverAsThoseOfElementsNotWanted) {
  // Not kept: their references are not read, and a duplicate of them is no
  // fault; a "<" in them still is.
  const std::string document =
      "<a x='1' skip='&bad;' y='2' skip='3'/><a skip='<a/>' x='1'/><a x='1' x='2'/><b/>";
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, document.size()}) {
    // The empty first argument wants every element, so only the name "skip" decides what is passed
    // over.
    EventLog log(std::string(), "skip");
    XmlReader reader(log);
    for (std::size_t at = 0; at < document.size(); at += piece) {
      reader.feed(std::string_view(document).substr(at, piece));
    }
    reader.finish();
    // The third tag is the counterpart to the first: x is kept and given twice, so it is still a
    // duplicate, while the two "skip" attributes were none.
    EXPECT_EQ(log.events, (std::vector<std::string>{"<a x=1 y=2", "</a", faultAt(1, XmlFault::lessThanInValue),
                                                    faultAt(1, XmlFault::duplicateAttribute), "<b", "</b"}))
        << "in pieces of " << piece;
  }
}

TEST(XmlReaderTest, ADuplicateIsFoundAmongManyAttributes) {
  // Many more attributes than the few searched one by one.
  constexpr int kAttributes = 100000;
  std::string tag = "<a";
  // Values repeat the last digit of the number, so a9 has the value 9 and a10 the value 0.
  for (int i = 0; i < kAttributes; ++i) tag += " a" + std::to_string(i) + "='" + std::to_string(i % 10) + "'";
  const std::string again = " a" + std::to_string(kAttributes / 2) + "='x'";
  // The same long tag is read twice: once ended by a new name, once by a repeat of a50000, which
  // lies in the middle of the names already read.
  for (const std::string& last : {std::string(" b='x'"), again}) {
    // Keeps counts instead of using EventLog, which would write all the attributes into one
    // string.
    struct Count final : XmlEvents {
      bool wantsAttributes(std::string_view) override { return true; }
      bool keepsAttribute(std::string_view) override { return true; }
      void startElement(const XmlStartTag& t) override {
        attributes = t.attributes->size();
        // Index 9 counts from zero, so this is the tenth attribute, a9. It is read after some
        // hundred thousand more have been stored, which shows that the views of early attributes
        // still point at the right bytes. The pointer needs no check, since wantsAttributes says
        // yes to every element.
        ninth = std::string(t.attributes->at(9).name) + "=" + std::string(t.attributes->at(9).value);
      }
      void endElement(std::string_view, std::int64_t) override {}
      void malformed(std::int64_t, XmlFault f) override { faults.push_back(f); }
      std::size_t attributes = 0;
      std::string ninth;
      std::vector<XmlFault> faults;
    } count;
    XmlReader reader(count);
    reader.feed(tag + last + "/>");
    reader.finish();
    if (last == " b='x'") {
      EXPECT_EQ(count.attributes, kAttributes + 1u);
      EXPECT_EQ(count.ninth, "a9=9");
      EXPECT_TRUE(count.faults.empty());
    } else {
      // startElement is not called for a tag with a fault, so the count keeps its initial zero.
      EXPECT_EQ(count.attributes, 0u);
      EXPECT_EQ(count.faults, std::vector<XmlFault>{XmlFault::duplicateAttribute});
    }
  }
}

TEST(XmlReaderTest, LinesEndAtLfCrAndCrLf) {
  struct LineCase {
    std::string document;
    std::int64_t lines;
    std::vector<std::int64_t> tagLines;
  };
  const LineCase lineCases[] = {
      {"", 0, {}},
      {"<a/>", 1, {1}},
      {"<a>\n<b/></a>\n", 2, {1, 2}},
      {"<a>\r<b/>\r\n<c/>\n\n<d/></a>", 5, {1, 2, 3, 5}},
      {"<a>\r\n\r\n<b\r\nx='\r\n\r'/></a>\r", 6, {1, 3}},
      {"<!--\n\n--><?pi\n?><![CDATA[\r]]><a/>", 5, {5}},
  };
  for (const LineCase& c : lineCases) {
    // Single bytes separate CR from LF, so the reader must remember the CR from one call to the
    // next or it would count two lines.
    for (std::size_t piece : {std::size_t{1}, std::size_t{4}, c.document.size() + 1}) {
      EventLog log;
      XmlReader reader(log);
      for (std::size_t at = 0; at < c.document.size(); at += piece) {
        reader.feed(std::string_view(c.document).substr(at, piece));
      }
      reader.finish();
      EXPECT_EQ(reader.lines(), c.lines) << c.document << ", in pieces of " << piece;
      EXPECT_EQ(log.tagLines, c.tagLines) << c.document << ", in pieces of " << piece;
    }
  }
}

TEST(XmlReaderTest, AttributesKnowTheirLineAndQuote) {
  struct Attributes final : XmlEvents {
    bool wantsAttributes(std::string_view) override { return true; }
    bool keepsAttribute(std::string_view) override { return true; }
    void startElement(const XmlStartTag& tag) override {
      for (const XmlAttribute& a : *tag.attributes) seen.push_back({a.line, a.quote});
    }
    void endElement(std::string_view, std::int64_t) override {}
    // The document is well-formed, so a fault of any kind fails the test.
    void malformed(std::int64_t, XmlFault) override { ADD_FAILURE(); }
    std::vector<std::pair<std::int64_t, char>> seen;
  } attributes;
  XmlReader reader(attributes);
  reader.feed("<a\nx='1' y=\"2\"\r\n\nz='3'/>");
  reader.finish();
  EXPECT_EQ(attributes.seen, (std::vector<std::pair<std::int64_t, char>>{{2, '\''}, {2, '"'}, {4, '\''}}));
}

TEST(XmlReaderTest, LongValuesAreCutAndLongNamesRefused) {
  XmlReader::Limits limits;
  limits.longestValue = 4;
  limits.longestName = 8;
  EventLog log;
  XmlReader reader(log, limits);
  // The limit on values counts the replaced text: "123" and the one byte for "&amp;" fill the
  // four, and "56789" is dropped without a fault. The name "abcdefghi" has nine bytes against a
  // limit of eight, and is refused both as an element and as an attribute, where it takes the
  // whole tag b with it.
  reader.feed("<a v='123&amp;56789' w='12'/><abcdefghi/><b abcdefghi='1'/><c/>");
  reader.finish();
  EXPECT_EQ(log.events, (std::vector<std::string>{"<a v=123& w=12", "</a", faultAt(1, XmlFault::badTag),
                                                  faultAt(1, XmlFault::badTag), "<c", "</c"}));
}

TEST(XmlReaderTest, NestingDeeperThanTheLimitStopsTheReading) {
  XmlReader::Limits limits;
  limits.deepest = 3;
  EventLog log;
  XmlReader reader(log, limits);
  reader.feed("<a><a><a>\n<a><a>");
  reader.finish();
  EXPECT_TRUE(reader.stopped());
  EXPECT_EQ(log.events, (std::vector<std::string>{"<a", "<a", "<a", faultAt(2, XmlFault::tooDeep)}));
}

}  // namespace
}  // namespace ostrafel
