#include "xml/xml_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/byte_search.h"
#include "text/utf8.h"

namespace ostrafel {
namespace {

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes that end a name, or may not stand in one.
constexpr bool isNameByte(char c) {
  // Bytes from 0x80 up pass, so a name in a multi-byte encoding such as UTF-8 is not broken in the
  // middle of a character.
  return !isSpace(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' && c != '\'' &&
         c != '&';
}

// isNameByte of each byte, looked up in the loops over names.
constexpr auto kNameBytes = [] {
  std::array<bool, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = isNameByte(static_cast<char>(i));
  return table;
}();

constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes that XML allows in a name in a reference: a letter, "_", ":"
// or a byte of a multi-byte character first, then those, digits, "." and
// "-".
constexpr bool isNameStart(char c) { return isLetter(c) || c == '_' || c == ':' || (c & 0x80) != 0; }
constexpr bool isNameRest(char c) { return isNameStart(c) || isDigit(c) || c == '.' || c == '-'; }

// The value of digit `c` in `base` (10 or 16), or -1.
int digitOf(char c, int base) {
  if (isDigit(c)) return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr long kLastCodePoint = 0x10FFFF;

// Whether XML allows the character `code` in a document.
constexpr bool isXmlCharacter(long code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= kLastCodePoint);
}

constexpr std::size_t kLongestDoctypeHead = 1024;
// Kept attributes up to which a duplicate name is searched for among them.
constexpr std::size_t kFewAttributes = 8;

}  // namespace

// The views point to string literals, so they stay valid for the whole run. The return after the
// switch serves values that are none of the enumerators.
std::string_view faultText(XmlFault fault) {
  switch (fault) {
    case XmlFault::badMarkup:
      return "\"<\" opens no tag, comment or declaration";
    case XmlFault::badTag:
      return "a tag breaks off or holds what no tag may";
    case XmlFault::badAttribute:
      return "an attribute lacks \"=\" or its quoted value";
    case XmlFault::duplicateAttribute:
      return "an attribute name appears twice in one tag";
    case XmlFault::badReference:
      return "an \"&\" begins no well-formed reference to a character";
    case XmlFault::undefinedEntity:
      return "a reference names an entity that the file does not declare";
    case XmlFault::lessThanInValue:
      return "an attribute value holds \"<\" (a closing quote may be missing)";
    case XmlFault::mismatchedEndTag:
      return "an end tag closes no open element of its name";
    case XmlFault::unclosedElement:
      return "the file ends inside an element";
    case XmlFault::unterminated:
      return "the file ends inside a tag, comment or section";
    case XmlFault::tooDeep:
      return "elements are nested too deep; the rest of the file is not read";
  }
  return "not well-formed";
}

// The events are held by reference and must outlive the reader; the limits are copied.
XmlReader::XmlReader(XmlEvents& events, const Limits& limits) : events_(events), limits_(limits) {}

// A step may take no byte and only change the state, so the loop goes by position and not by a
// count of steps. No pointer into the piece is kept, so the caller may reuse its buffer
// afterwards.
void XmlReader::feed(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end && !stopped_) p = step(p, end);
}

void XmlReader::finish() {
  // A reader that stopped has already told tooDeep; the elements still open then are no fault of
  // the document.
  if (stopped_) return;
  // Both faults can come from one input: "<a><b" ends inside a tag and inside an element. The
  // second is told once, however many elements are open, and no endElement follows for them.
  if (state_ != State::text) fault(XmlFault::unterminated, line_);
  if (!openStarts_.empty()) fault(XmlFault::unclosedElement, line_);
  state_ = State::text;
}

void XmlReader::countByte(char c) {
  if (c == '\n') {
    // The CR before this LF has already counted the line. As the flag is a member, this also holds
    // when a CR LF is split between two pieces.
    if (!lastWasCr_) ++line_;
    lastWasCr_ = false;
    lineStarted_ = false;
  } else if (c == '\r') {
    ++line_;
    lastWasCr_ = true;
    lineStarted_ = false;
  } else {
    lastWasCr_ = false;
    lineStarted_ = true;
  }
}

void XmlReader::countLines(const char* p, const char* end) {
  if (p == end) return;
  line_ += static_cast<std::int64_t>(countLineEnds(std::string_view(p, static_cast<std::size_t>(end - p)), lastWasCr_));
  lastWasCr_ = end[-1] == '\r';
  lineStarted_ = end[-1] != '\n' && end[-1] != '\r';
}

void XmlReader::passLineBytes(const char* p, const char* end) {
  if (p == end) return;
  lastWasCr_ = false;
  lineStarted_ = true;
}

void XmlReader::fault(XmlFault what) { fault(what, line_); }

// The one way to XmlEvents::malformed. The line is passed in because some faults belong to the
// start of the tag or to an attribute, not to where reading has come.
void XmlReader::fault(XmlFault what, std::int64_t line) { events_.malformed(line, what); }

const char* XmlReader::skipText(const char* p, const char* end) {
  const char* less = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
  if (less == nullptr) {
    countLines(p, end);
    return end;
  }
  countLines(p, less);
  countByte('<');
  tagLine_ = line_;
  state_ = State::less;
  return less + 1 == end ? end : readAfterLess(less + 1, end);
}

// Passes over bytes up to and including `close`, which may come in pieces;
// matched_ says how much of it the bytes before have shown.
const char* XmlReader::skipUntil(const char* p, const char* end, std::string_view close,
                                 State after) {
  while (p < end) {
    // With nothing matched yet, the search can jump to the next byte that could begin the closing
    // text. In the middle of a match each byte has to be looked at.
    if (matched_ == 0) {
      const char* first = static_cast<const char*>(
          std::memchr(p, close[0], static_cast<std::size_t>(end - p)));
      if (first == nullptr) {
        countLines(p, end);
        return end;
      }
      countLines(p, first);
      p = first;
    }
    const char c = *p++;
    countByte(c);
    if (c == close[matched_]) {
      // matched_ is left at its full value here. It has to be set to 0 before the next search,
      // which readAfterLess() and readDoctype() do.
      if (++matched_ == close.size()) {
        state_ = after;
        return p;
      }
    } else if (c == close[0]) {
      // "--->" and "]]]>" end where their last two-and-one do.
      if (!(matched_ >= 2 && close[1] == close[0])) matched_ = 1;
    } else {
      matched_ = 0;
    }
  }
  return p;
}

void XmlReader::appendValue(std::string_view bytes) {
  if (keeping_ && valueLength_ < limits_.longestValue) {
    attributeBytes_.append(bytes.substr(0, limits_.longestValue - valueLength_));
  }
  valueLength_ += bytes.size();
}

// The rest of an attribute value that holds a fault, up to its closing
// quote, then the rest of its tag. (This and recover, paths of faults, stay
// out of step, so that the states of well-formed input stay in the loop of
// feed: inlined, they cost it 8 % more instructions.)
[[gnu::noinline]] const char* XmlReader::skipBadValue(const char* p, const char* end) {
  const char* quote = static_cast<const char*>(std::memchr(p, quote_, static_cast<std::size_t>(end - p)));
  const char* stop = quote != nullptr ? quote + 1 : end;
  countLines(p, stop);
  if (quote != nullptr) beginRecovery();
  return stop;
}

// The bytes of an attribute value up to its closing quote. Those of an
// attribute not kept are only searched for the quote and for a "<" before
// it.
const char* XmlReader::skipValue(const char* p, const char* end) {
  if (!keeping_) {
    for (;;) {
      const char* stop = findFirstOfOrLineEnd(p, end, quote_, '<');
      passLineBytes(p, stop);
      if (stop == end) return end;
      if (*stop == '<') {
        fault(XmlFault::lessThanInValue);
        state_ = State::badValue;
        return stop;
      }
      countByte(*stop);
      p = stop + 1;
      if (*stop == quote_) {
        state_ = State::inTag;
        return p;
      }
    }
  }
  const char stops[] = {quote_, '<', '&', '\t', '\n', '\r'};
  while (p < end) {
    const char* run = p;
    p = findFirstOf(p, end, std::string_view(stops, sizeof stops));
    if (p > run) {
      appendValue(std::string_view(run, static_cast<std::size_t>(p - run)));
      passLineBytes(run, p);
      valueCrPending_ = false;
    }
    if (p == end) return end;
    const char c = *p;
    if (c == '<') {
      fault(XmlFault::lessThanInValue);
      state_ = State::badValue;
      return p;
    }
    countByte(c);
    ++p;
    if (c == quote_) {
      closeAttribute();
      state_ = State::inTag;
      return p;
    }
    if (c == '&') {
      reference_.clear();
      state_ = State::reference;
      return p;
    }
    // Each tab and line end becomes a space; the LF of a CR LF adds none.
    if (!(c == '\n' && valueCrPending_)) appendValue(" ");
    valueCrPending_ = c == '\r';
  }
  return p;
}

void XmlReader::Reference::add(char c) {
  if (head.size() < kHeadLength) head.push_back(c);
  ++length;
  name = length == 1 ? isNameStart(c) : name && isNameRest(c);
  if (head[0] != '#' || length == 1) return;
  if (length == 2 && c == 'x') {
    hex = true;
    return;
  }
  const int base = hex ? 16 : 10;
  const int digit = digitOf(c, base);
  code = digit < 0 || code < 0 || code > (kLastCodePoint - digit) / base ? -1 : code * base + digit;
}

long XmlReader::Reference::character() const {
  const bool digits = length > (hex ? 2u : 1u);
  return head[0] == '#' && digits && isXmlCharacter(code) ? code : -1;
}

bool XmlReader::appendReference() {
  valueCrPending_ = false;
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, character] : kNamed) {
    if (reference_.length == name.size() && reference_.head == name) {
      appendValue(std::string_view(&character, 1));
      return true;
    }
  }
  if (reference_.length > 0 && reference_.head[0] == '#') {
    const long code = reference_.character();
    if (code < 0) {
      fault(XmlFault::badReference);
      return false;
    }
    std::string bytes;
    appendUtf8(bytes, static_cast<char32_t>(code));
    appendValue(bytes);
    return true;
  }
  if (!reference_.name) {
    fault(XmlFault::badReference);
    return false;
  }
  // Where the entities may be declared in a DTD that is not read, XML lets
  // a reference to an unknown one pass, and it stands for nothing.
  if (externalSubset_) return true;
  fault(XmlFault::undefinedEntity);
  return false;
}

void XmlReader::closeAttribute() {
  if (!keeping_) return;
  spans_.back().valueLength = attributeBytes_.size() - spans_.back().valueStart;
}

void XmlReader::startTagDone(bool selfClosing) {
  state_ = State::text;
  if (nameTooLong_) {
    fault(XmlFault::badTag, tagLine_);
    return;
  }
  attributes_.clear();
  for (const Span& span : spans_) {
    XmlAttribute attribute;
    attribute.name = std::string_view(attributeBytes_).substr(span.nameStart, span.nameLength);
    attribute.value = std::string_view(attributeBytes_).substr(span.valueStart, span.valueLength);
    attributes_.push_back(attribute);
  }
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    attributes_[i].line = lines_[i];
    attributes_[i].quote = quotes_[i];
  }
  if (!selfClosing) {
    if (openStarts_.size() >= limits_.deepest) {
      fault(XmlFault::tooDeep, tagLine_);
      stopped_ = true;
      return;
    }
    openStarts_.push_back(openNames_.size());
    openNames_.append(name_);
  }
  XmlStartTag tag;
  tag.name = name_;
  tag.line = tagLine_;
  tag.endLine = line_;
  tag.attributes = wanted_ ? &attributes_ : nullptr;
  tag.selfClosing = selfClosing;
  events_.startElement(tag);
  if (selfClosing) events_.endElement(name_, line_);
}

void XmlReader::endTagDone() {
  state_ = State::text;
  // The innermost open element of this name; those inside it are closed
  // with it, once the fault is told.
  std::size_t depth = openStarts_.size();
  // Searches from the innermost element outwards and leaves depth as the position of the match
  // counted from 1, or 0 if there is none.
  while (depth > 0) {
    const std::size_t start = openStarts_[depth - 1];
    const std::size_t stop = depth == openStarts_.size() ? openNames_.size() : openStarts_[depth];
    if (std::string_view(openNames_).substr(start, stop - start) == name_) break;
    --depth;
  }
  if (depth == 0) {
    fault(XmlFault::mismatchedEndTag, tagLine_);
    return;
  }
  if (depth != openStarts_.size()) fault(XmlFault::mismatchedEndTag, tagLine_);
  // Closes down to and including the match, innermost first. With a, b and c open, "</a>" finds
  // depth 1, reports one fault and then ends c, b and a.
  while (openStarts_.size() >= depth) {
    const std::size_t start = openStarts_.back();
    // A copy, because the bytes are cut from openNames_ before the event is sent.
    const std::string name = openNames_.substr(start);
    openNames_.resize(start);
    openStarts_.pop_back();
    events_.endElement(name, tagLine_);
  }
}

const char* XmlReader::step(const char* p, const char* end) {
  switch (state_) {
    case State::text: return skipText(p, end);
    case State::comment: return skipUntil(p, end, "-->", State::text);
    case State::doctypeComment: return skipUntil(p, end, "-->", State::doctype);
    case State::cdata: return skipUntil(p, end, "]]>", State::text);
    case State::pi: return skipUntil(p, end, "?>", State::text);
    case State::value: return skipValue(p, end);
    case State::badValue: return skipBadValue(p, end);
    // Each of the states below takes one byte (a name, its run of bytes), or
    // leaves it to the next state.
    case State::less: return readAfterLess(p, end);
    case State::bang: return readBang(p);
    case State::doctype: return readDoctype(p);
    case State::startName: return readStartName(p, end);
    case State::inTag: return readInTag(p, end);
    case State::attrName: return readAttributeName(p, end);
    case State::beforeEquals: return readBeforeEquals(p);
    case State::beforeValue: return readBeforeValue(p);
    case State::reference: return readReference(p);
    case State::slash: return readAfterSlash(p);
    case State::endName: return readEndName(p, end);
    case State::endAfterName: return readAfterEndName(p);
    case State::recover: return recover(p);
  }
  return p;
}

const char* XmlReader::take(const char* p, State next) {
  countByte(*p);
  state_ = next;
  return p + 1;
}

const char* XmlReader::giveUp(const char* p, XmlFault what) {
  fault(what);
  beginRecovery();
  return p;
}

void XmlReader::beginRecovery() {
  state_ = State::recover;
  recoverQuote_ = 0;
  recoverAfterEquals_ = false;
}

const char* XmlReader::readAfterLess(const char* p, const char* end) {
  const char c = *p;
  name_.clear();
  nameTooLong_ = false;
  matched_ = 0;
  if (c == '/') return take(p, State::endName);
  if (c == '?') return take(p, State::pi);
  if (c == '!') {
    doctypeHead_.clear();
    return take(p, State::bang);
  }
  if (!isNameByte(c)) {
    fault(XmlFault::badMarkup);
    state_ = State::text;
    return p;
  }
  spans_.clear();
  lines_.clear();
  quotes_.clear();
  attributeBytes_.clear();
  if (!manyNames_.empty()) manyNames_.clear();
  afterValue_ = false;
  name_.push_back(c);
  p = take(p, State::startName);
  return p == end ? end : readStartName(p, end);
}

const char* XmlReader::readBang(const char* p) {
  doctypeHead_.push_back(*p);
  const std::string_view head = doctypeHead_;
  const char* next = take(p, State::bang);
  if (head == "--") state_ = State::comment;
  else if (head == "[CDATA[") state_ = State::cdata;
  else if (head == "DOCTYPE") {
    state_ = State::doctype;
    doctypeQuote_ = 0;
    doctypeBrackets_ = 0;
    doctypeOpening_ = 0;
  } else if (!std::string_view("--").starts_with(head) &&
             !std::string_view("[CDATA[").starts_with(head) &&
             !std::string_view("DOCTYPE").starts_with(head)) {
    fault(XmlFault::badMarkup, tagLine_);
    beginRecovery();
  }
  return next;
}

const char* XmlReader::readDoctype(const char* p) {
  const char c = *p;
  // A comment in the internal subset may hold quotes and brackets.
  if (doctypeQuote_ == 0 && doctypeBrackets_ > 0) {
    // Tracks how much of "<!--" has been seen, and a "<" that breaks a match starts a new one, as
    // in "<<!--". It runs only outside quotes, where the text would not open a comment.
    doctypeOpening_ = c == "<!--"[doctypeOpening_] ? doctypeOpening_ + 1 : (c == '<' ? 1 : 0);
    if (doctypeOpening_ == 4) {
      doctypeOpening_ = 0;
      matched_ = 0;
      return take(p, State::doctypeComment);
    }
  }
  // Inside quotes only the same quote counts, so a ">" or "]" in a literal does not end anything.
  if (doctypeQuote_ != 0) {
    if (c == doctypeQuote_) doctypeQuote_ = 0;
  } else if (c == '"' || c == '\'') {
    doctypeQuote_ = c;
  } else if (c == '[') {
    ++doctypeBrackets_;
  } else if (c == ']') {
    --doctypeBrackets_;
  } else if (c == '>' && doctypeBrackets_ <= 0) {
    return take(p, State::text);
  }
  if (doctypeBrackets_ == 0 && doctypeQuote_ == 0 && doctypeHead_.size() < kLongestDoctypeHead) {
    doctypeHead_.push_back(c);
    // Set for the rest of the document: from here on appendReference() lets unknown entities pass.
    if (doctypeHead_.ends_with("PUBLIC") || doctypeHead_.ends_with("SYSTEM")) externalSubset_ = true;
  }
  // A "%" can refer to a parameter entity, whose declarations may lie outside the document.
  if (doctypeBrackets_ > 0 && c == '%') externalSubset_ = true;
  return take(p, State::doctype);
}

// The end of the run of name bytes from `p` on: a name holds no line end.
const char* XmlReader::passName(const char* p, const char* end) {
  const char* stop = p;
  while (stop < end && kNameBytes[static_cast<unsigned char>(*stop)]) ++stop;
  passLineBytes(p, stop);
  return stop;
}

const char* XmlReader::readStartName(const char* p, const char* end) {
  const char* const stop = passName(p, end);
  const std::size_t room = limits_.longestName - std::min(name_.size(), limits_.longestName);
  const auto run = static_cast<std::size_t>(stop - p);
  name_.append(p, std::min(run, room));
  if (run > room) nameTooLong_ = true;
  if (stop == end) return end;
  wanted_ = events_.wantsAttributes(name_);
  state_ = State::inTag;
  return readInTag(stop, end);
}

// The attributes of a start tag one after the other, as long as each is
// read to its closing quote here.
const char* XmlReader::readInTag(const char* p, const char* end) {
  for (;;) {
    while (isSpace(*p)) {
      afterValue_ = false;
      countByte(*p);
      if (++p == end) return end;
    }
    const char c = *p;
    if (c == '>') {
      countByte(c);
      startTagDone(false);
      return p + 1;
    }
    if (c == '/') return take(p, State::slash);
    if (!isNameByte(c) || afterValue_) return giveUp(p, XmlFault::badTag);
    keeping_ = false;
    if (wanted_) {
      spans_.push_back({attributeBytes_.size(), 0, 0, 0});
      lines_.push_back(line_);
      attributeBytes_.push_back(c);
    }
    p = take(p, State::attrName);
    if (p != end) p = readAttributeName(p, end);
    if (p == end || state_ != State::inTag) return p;
  }
}

const char* XmlReader::readAttributeName(const char* p, const char* end) {
  const char* const stop = passName(p, end);
  if (wanted_) {
    const std::size_t length = attributeBytes_.size() - spans_.back().nameStart;
    const std::size_t room = limits_.longestName - std::min(length, limits_.longestName);
    const auto run = static_cast<std::size_t>(stop - p);
    attributeBytes_.append(p, std::min(run, room));
    if (run > room) nameTooLong_ = true;
  }
  if (stop == end) return end;
  state_ = State::beforeEquals;
  if (!wanted_) return readValueOpening(stop, end);
  Span& span = spans_.back();
  span.nameLength = attributeBytes_.size() - span.nameStart;
  keeping_ = events_.keepsAttribute(std::string_view(attributeBytes_).substr(span.nameStart, span.nameLength));
  if (!keeping_) {
    attributeBytes_.resize(span.nameStart);
    spans_.pop_back();
    lines_.pop_back();
    return stop;
  }
  if (attributeNamedBefore()) return giveUp(stop, XmlFault::duplicateAttribute);
  return readValueOpening(stop, end);
}

// The "=" and the quote that follow a name right after it, as most
// attributes are written, and the value after them, read on in one turn of
// the loop in feed; anything else is left to the states that read it.
const char* XmlReader::readValueOpening(const char* p, const char* end) {
  if (end - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\'')) return p;
  p = readBeforeValue(readBeforeEquals(p));
  return skipValue(p, end);
}

// Whether the kept attribute just named has a name that one before it in
// the tag has: a search of the few kept so far, or a set of their names once
// there are more.
bool XmlReader::attributeNamedBefore() {
  const auto nameAt = [&](std::size_t i) {
    return std::string_view(attributeBytes_).substr(spans_[i].nameStart, spans_[i].nameLength);
  };
  const std::size_t last = spans_.size() - 1;
  if (spans_.size() <= kFewAttributes) {
    for (std::size_t i = 0; i < last; ++i) {
      if (nameAt(i) == nameAt(last)) return true;
    }
    return false;
  }
  if (manyNames_.empty()) {
    for (std::size_t i = 0; i < last; ++i) manyNames_.emplace(nameAt(i));
  }
  return !manyNames_.emplace(nameAt(last)).second;
}

const char* XmlReader::readBeforeEquals(const char* p) {
  if (isSpace(*p)) return take(p, State::beforeEquals);
  if (*p == '=') return take(p, State::beforeValue);
  return giveUp(p, XmlFault::badAttribute);
}

const char* XmlReader::readBeforeValue(const char* p) {
  const char c = *p;
  if (isSpace(c)) return take(p, State::beforeValue);
  if (c != '"' && c != '\'') return giveUp(p, XmlFault::badAttribute);
  quote_ = c;
  valueLength_ = 0;
  valueCrPending_ = false;
  afterValue_ = true;
  if (keeping_) {
    spans_.back().valueStart = attributeBytes_.size();
    quotes_.push_back(c);
  }
  return take(p, State::value);
}

const char* XmlReader::readReference(const char* p) {
  const char c = *p;
  if (c == ';') {
    countByte(c);
    state_ = appendReference() ? State::value : State::badValue;
    return p + 1;
  }
  if (c == quote_ || c == '<' || isSpace(c)) {
    fault(XmlFault::badReference);
    state_ = State::badValue;
    return p;
  }
  reference_.add(c);
  return take(p, State::reference);
}

const char* XmlReader::readAfterSlash(const char* p) {
  // Nothing may stand between "/" and ">", so "<a / >" is a bad tag.
  if (*p != '>') return giveUp(p, XmlFault::badTag);
  countByte(*p);
  startTagDone(true);
  return p + 1;
}

const char* XmlReader::readEndName(const char* p, const char* end) {
  const char* const stop = passName(p, end);
  const std::size_t room = limits_.longestName - std::min(name_.size(), limits_.longestName);
  name_.append(p, std::min(static_cast<std::size_t>(stop - p), room));
  if (stop == end) return end;
  if (name_.empty()) return giveUp(stop, XmlFault::badTag);
  state_ = State::endAfterName;
  return stop;
}

const char* XmlReader::readAfterEndName(const char* p) {
  if (isSpace(*p)) return take(p, State::endAfterName);
  if (*p != '>') return giveUp(p, XmlFault::badTag);
  countByte(*p);
  endTagDone();
  return p + 1;
}

// On at the next tag: after the ">" that ends this one, or at a "<". A quote
// after "=" opens a value, whose bytes are passed over to its closing quote.
[[gnu::noinline]] const char* XmlReader::recover(const char* p) {
  const char c = *p;
  if (recoverQuote_ != 0) {
    if (c == recoverQuote_) recoverQuote_ = 0;
    return take(p, State::recover);
  }
  if (c == '<') {
    state_ = State::text;
    return p;
  }
  if ((c == '"' || c == '\'') && recoverAfterEquals_) recoverQuote_ = c;
  if (!isSpace(c)) recoverAfterEquals_ = c == '=';
  return take(p, c == '>' ? State::text : State::recover);
}

}  // namespace ostrafel
