#include "xml/xml_reader.h"

#include <algorithm>
#include <cstring>

#include "textio/byte_search.h"

namespace ostrafel {
namespace {

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes that end a name, or may not stand in one.
constexpr bool isNameByte(char c) {
  return !isSpace(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' && c != '\'' &&
         c != '&';
}

constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A name as XML allows it in a reference: a letter, "_", ":" or a byte of a
// multi-byte character first, then those, digits, "." and "-".
bool isReferenceName(std::string_view name) {
  if (name.empty()) return false;
  const auto first = [](char c) { return isLetter(c) || c == '_' || c == ':' || (c & 0x80) != 0; };
  if (!first(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) {
    return first(c) || isDigit(c) || c == '.' || c == '-';
  });
}

// The code point of a character reference's digits, or -1 for one that is
// not well-formed or names no character that XML allows.
long characterOf(std::string_view digits) {
  int base = 10;
  if (!digits.empty() && digits[0] == 'x') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty()) return -1;
  long code = 0;
  for (char c : digits) {
    int digit = -1;
    if (isDigit(c)) digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    code = code * base + digit;
    if (code > 0x10FFFF) return -1;
  }
  const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                       (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
  return allowed ? code : -1;
}

void appendUtf8(long code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

constexpr std::size_t kLongestReference = 32;
constexpr std::size_t kLongestDoctypeHead = 1024;

}  // namespace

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

XmlReader::XmlReader(XmlEvents& events, const Limits& limits) : events_(events), limits_(limits) {}

void XmlReader::feed(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end && !stopped_) p = step(p, end);
}

void XmlReader::finish() {
  if (stopped_) return;
  if (state_ != State::text) fault(XmlFault::unterminated, line_);
  if (!openStarts_.empty()) fault(XmlFault::unclosedElement, line_);
  state_ = State::text;
}

void XmlReader::countByte(char c) {
  if (c == '\n') {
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
  return less + 1;
}

// Passes over bytes up to and including `close`, which may come in pieces;
// matched_ says how much of it the bytes before have shown.
const char* XmlReader::skipUntil(const char* p, const char* end, std::string_view close,
                                 State after) {
  while (p < end) {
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
  if (wanted_ && valueLength_ < limits_.longestValue) {
    attributeBytes_.append(bytes.substr(0, limits_.longestValue - valueLength_));
  }
  valueLength_ += bytes.size();
}

// The bytes of an attribute value up to its closing quote. Those of an
// element whose attributes are not wanted are only searched for the quote
// and for a "<" before it.
const char* XmlReader::skipValue(const char* p, const char* end) {
  if (!wanted_) {
    const char* quote = static_cast<const char*>(std::memchr(p, quote_, static_cast<std::size_t>(end - p)));
    const char* stop = quote != nullptr ? quote : end;
    const char* less = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(stop - p)));
    if (less != nullptr) {
      countLines(p, less);
      fault(XmlFault::lessThanInValue);
      state_ = State::text;
      return less;
    }
    countLines(p, stop);
    if (quote == nullptr) return end;
    countByte(*quote);
    state_ = State::inTag;
    return quote + 1;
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
      state_ = State::text;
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

bool XmlReader::appendReference() {
  valueCrPending_ = false;
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, character] : kNamed) {
    if (reference_ == name) {
      appendValue(std::string_view(&character, 1));
      return true;
    }
  }
  if (!reference_.empty() && reference_[0] == '#') {
    const long code = characterOf(std::string_view(reference_).substr(1));
    if (code < 0) {
      fault(XmlFault::badReference);
      return false;
    }
    std::string bytes;
    appendUtf8(code, bytes);
    appendValue(bytes);
    return true;
  }
  if (!isReferenceName(reference_)) {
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
  if (!wanted_) return;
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
    for (std::size_t j = 0; j < i; ++j) {
      if (attributes_[j].name == attributes_[i].name) {
        fault(XmlFault::duplicateAttribute, attributes_[i].line);
        return;
      }
    }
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
  while (openStarts_.size() >= depth) {
    const std::size_t start = openStarts_.back();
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
    // Each of the states below takes one byte (a name, its run of bytes), or
    // leaves it to the next state.
    case State::less: return readAfterLess(p);
    case State::bang: return readBang(p);
    case State::doctype: return readDoctype(p);
    case State::startName: return readStartName(p, end);
    case State::inTag: return readInTag(p);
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
  state_ = State::recover;
  return p;
}

const char* XmlReader::readAfterLess(const char* p) {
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
  afterValue_ = false;
  name_.push_back(c);
  return take(p, State::startName);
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
    state_ = State::recover;
  }
  return next;
}

const char* XmlReader::readDoctype(const char* p) {
  const char c = *p;
  // A comment in the internal subset may hold quotes and brackets.
  if (doctypeQuote_ == 0 && doctypeBrackets_ > 0) {
    doctypeOpening_ = c == "<!--"[doctypeOpening_] ? doctypeOpening_ + 1 : (c == '<' ? 1 : 0);
    if (doctypeOpening_ == 4) {
      doctypeOpening_ = 0;
      matched_ = 0;
      return take(p, State::doctypeComment);
    }
  }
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
    if (doctypeHead_.ends_with("PUBLIC") || doctypeHead_.ends_with("SYSTEM")) externalSubset_ = true;
  }
  if (doctypeBrackets_ > 0 && c == '%') externalSubset_ = true;
  return take(p, State::doctype);
}

// The end of the run of name bytes from `p` on: a name holds no line end.
const char* XmlReader::passName(const char* p, const char* end) {
  const char* stop = p;
  while (stop < end && isNameByte(*stop)) ++stop;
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
  return stop;
}

const char* XmlReader::readInTag(const char* p) {
  const char c = *p;
  if (isSpace(c)) {
    afterValue_ = false;
    return take(p, State::inTag);
  }
  if (c == '>') {
    countByte(c);
    startTagDone(false);
    return p + 1;
  }
  if (c == '/') return take(p, State::slash);
  if (!isNameByte(c) || afterValue_) return giveUp(p, XmlFault::badTag);
  if (wanted_) {
    spans_.push_back({attributeBytes_.size(), 0, 0, 0});
    lines_.push_back(line_);
    attributeBytes_.push_back(c);
  }
  return take(p, State::attrName);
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
  if (wanted_) spans_.back().nameLength = attributeBytes_.size() - spans_.back().nameStart;
  state_ = State::beforeEquals;
  return stop;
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
  if (wanted_) {
    spans_.back().valueStart = attributeBytes_.size();
    quotes_.push_back(c);
  }
  return take(p, State::value);
}

const char* XmlReader::readReference(const char* p) {
  const char c = *p;
  if (c == ';') {
    countByte(c);
    state_ = appendReference() ? State::value : State::recover;
    return p + 1;
  }
  if (c == quote_ || c == '<' || isSpace(c) || reference_.size() >= kLongestReference) {
    return giveUp(p, XmlFault::badReference);
  }
  reference_.push_back(c);
  return take(p, State::reference);
}

const char* XmlReader::readAfterSlash(const char* p) {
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

const char* XmlReader::recover(const char* p) {
  // On at the next tag: after the next ">", or at the next "<".
  if (*p == '<') {
    state_ = State::text;
    return p;
  }
  return take(p, *p == '>' ? State::text : State::recover);
}

}  // namespace ostrafel
