// A streaming reader of the elements of an XML document: bytes in, in pieces
// of any size, the start and end of each element out, with the attributes
// of the elements the caller asks for. It holds only the tag being read and
// the names of the open elements, so that its memory stays bounded however
// large the input: text, comments, CDATA sections, processing instructions
// and the DOCTYPE are passed over as they come.
//
// Attribute values come as XML gives them to an application: character and
// entity references replaced (a character reference as UTF-8), each tab,
// line feed and carriage return a space (CR LF one space). The bytes are
// otherwise taken as they are, whatever the encoding.
//
// Faults of well-formedness are reported with the line they stand on; the
// reader goes on after the tag (an attribute value that holds the fault is
// passed over to its closing quote, so that nothing inside a value is read
// as a tag), and a tag with a fault is not reported as an element.
#ifndef OSTRAFEL_XML_XML_READER_H_
#define OSTRAFEL_XML_XML_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ostrafel {

enum class XmlFault {
  badMarkup,           // "<" not followed by a name, "/", "!" or "?"
  badTag,              // a start or end tag that breaks off or holds what no tag may
  badAttribute,        // an attribute without "=" or without a quoted value
  duplicateAttribute,  // the same attribute name twice in one tag
  badReference,        // "&" without a well-formed reference, or one to no character
  undefinedEntity,     // a reference to an entity that the document does not declare
  lessThanInValue,     // "<" inside an attribute value
  mismatchedEndTag,    // an end tag that closes no open element of its name
  unclosedElement,     // the input ends inside an element
  unterminated,        // the input ends inside a tag, comment, CDATA section or the like
  tooDeep,             // more open elements than the reader keeps; it stops reading
};

// A text for a fault, such as "an attribute name appears twice in one tag".
std::string_view faultText(XmlFault fault);

struct XmlAttribute {
  std::string_view name;
  std::string_view value;  // replaced and normalized; cut at XmlReader::Limits::longestValue
  std::int64_t line = 0;   // of the attribute's name
  char quote = '"';        // the quote it was written in
};

struct XmlStartTag {
  std::string_view name;
  std::int64_t line = 0;  // where its "<" stands, from 1
  std::int64_t endLine = 0;  // where its ">" stands
  // Only for the elements the events want attributes of.
  const std::vector<XmlAttribute>* attributes = nullptr;
  bool selfClosing = false;  // "<name/>": endElement follows at once
};

class XmlEvents {
 public:
  // Whether startElement should get the attributes of elements named `name`;
  // the values of the others are passed over without being kept.
  virtual bool wantsAttributes(std::string_view name) = 0;
  // Of an element whose attributes are wanted: whether the attribute named
  // `name` is kept. The values of the others are passed over as those of an
  // element not wanted are (searched for their closing quote and for "<"),
  // and no two of them are compared for a duplicate name.
  virtual bool keepsAttribute(std::string_view name) = 0;
  virtual void startElement(const XmlStartTag& tag) = 0;
  virtual void endElement(std::string_view name, std::int64_t line) = 0;
  virtual void malformed(std::int64_t line, XmlFault fault) = 0;

 protected:
  ~XmlEvents() = default;
};

class XmlReader {
 public:
  struct Limits {
    std::size_t longestValue = 64 * 1024;  // of an attribute value kept; the rest is dropped
    std::size_t longestName = 4096;        // of a name kept; longer ones are a bad tag
    std::size_t deepest = 10000;           // open elements
  };
  explicit XmlReader(XmlEvents& events) : XmlReader(events, Limits()) {}
  XmlReader(XmlEvents& events, const Limits& limits);

  // Reads the next bytes of the document.
  void feed(std::string_view bytes);
  // The document ends: reports what is left open.
  void finish();
  // The line the reader has come to, from 1; LF, CR and CR LF end a line.
  std::int64_t line() const { return line_; }
  // The number of lines of the input so far: a last line without a line
  // end counts too.
  std::int64_t lines() const { return line_ - 1 + (lineStarted_ ? 1 : 0); }
  bool stopped() const { return stopped_; }

 private:
  enum class State {
    text, less, bang, comment, cdata, doctype, doctypeComment, pi,
    startName, inTag, attrName, beforeEquals, beforeValue, value, reference,
    badValue, slash, endName, endAfterName, recover,
  };
  // Reads on from `p`, in the state the reader is in; gives where it goes on.
  const char* step(const char* p, const char* end);
  // Each of these takes the byte at `p` in its state, or leaves it to the
  // state it moves to; gives where reading goes on.
  const char* readAfterLess(const char* p, const char* end);
  const char* readBang(const char* p);
  const char* readDoctype(const char* p);
  const char* readStartName(const char* p, const char* end);
  const char* readInTag(const char* p, const char* end);
  const char* readAttributeName(const char* p, const char* end);
  const char* readValueOpening(const char* p, const char* end);
  const char* readBeforeEquals(const char* p);
  const char* readBeforeValue(const char* p);
  const char* readReference(const char* p);
  const char* readAfterSlash(const char* p);
  const char* readEndName(const char* p, const char* end);
  const char* readAfterEndName(const char* p);
  const char* recover(const char* p);
  // Takes the byte at `p` and moves to `next`.
  const char* take(const char* p, State next);
  // Reports `what` and passes over the rest of the tag.
  const char* giveUp(const char* p, XmlFault what);
  const char* skipText(const char* p, const char* end);
  const char* skipValue(const char* p, const char* end);
  const char* skipBadValue(const char* p, const char* end);
  const char* skipUntil(const char* p, const char* end, std::string_view close, State after);
  void countLines(const char* p, const char* end);
  // Passes over bytes that hold no line end.
  void passLineBytes(const char* p, const char* end);
  const char* passName(const char* p, const char* end);
  void countByte(char c);
  void fault(XmlFault what);
  void fault(XmlFault what, std::int64_t line);
  void startTagDone(bool selfClosing);
  void endTagDone();
  void closeAttribute();
  void beginRecovery();
  bool attributeNamedBefore();
  bool appendReference();
  void appendValue(std::string_view bytes);

  XmlEvents& events_;
  Limits limits_;
  State state_ = State::text;
  std::int64_t line_ = 1;
  bool lastWasCr_ = false;
  bool lineStarted_ = false;
  bool stopped_ = false;
  bool externalSubset_ = false;  // the DOCTYPE names an external DTD

  // The markup being read.
  std::int64_t tagLine_ = 0;
  std::size_t matched_ = 0;  // of the text that closes a comment, CDATA section or PI
  std::string name_;         // of the tag, or of the attribute being read
  bool wanted_ = false;
  bool nameTooLong_ = false;
  std::vector<XmlAttribute> attributes_;
  std::string attributeBytes_;  // names and values of attributes_, one after the other
  struct Span {
    std::size_t nameStart, nameLength, valueStart, valueLength;
  };
  std::vector<Span> spans_;
  std::vector<std::int64_t> lines_;  // of each attribute of spans_
  std::vector<char> quotes_;
  bool afterValue_ = false;  // a value just closed: a space must come before the next name
  bool keeping_ = false;     // the attribute being read is kept
  // The names of the kept attributes, once there are more of them than a
  // search of spans_ is quick for.
  std::unordered_set<std::string> manyNames_;
  char quote_ = 0;
  // The reference being read, between "&" and ";", taken a byte at a time
  // in bounded memory however long it is.
  struct Reference {
    static constexpr std::size_t kHeadLength = 4;  // that of "quot" and "apos", the longest named ones
    std::string head;         // its first bytes
    std::size_t length = 0;
    bool name = false;        // a name as XML allows it so far
    bool hex = false;         // "#x..."
    long code = 0;            // of a character reference so far; -1 when it names none
    void clear() { *this = Reference(); }
    void add(char c);
    // The code point of a character reference, or -1.
    long character() const;
  };
  Reference reference_;
  // Passing over the rest of a tag with a fault: the quote of a value being
  // passed over (or 0), and whether the last byte not a space was "=".
  char recoverQuote_ = 0;
  bool recoverAfterEquals_ = false;
  bool valueCrPending_ = false;  // a CR just became a space; an LF after it adds none
  std::size_t valueLength_ = 0;  // of the value being read, kept or not
  // DOCTYPE: the quote that is open (or 0), how deep in [ ] and the
  // keyword's bytes so far.
  char doctypeQuote_ = 0;
  int doctypeBrackets_ = 0;
  std::string doctypeHead_;
  std::size_t doctypeOpening_ = 0;  // of "<!--", where a comment in the DTD begins

  // The names of the open elements, one after the other.
  std::string openNames_;
  std::vector<std::size_t> openStarts_;
};

}  // namespace ostrafel

#endif  // OSTRAFEL_XML_XML_READER_H_
