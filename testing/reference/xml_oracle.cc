/*
 * Turns one XML document into two lists of event texts, one from libexpat's callbacks and one from
 * XmlReader's, and compares them in three rounds that keep less and less of the attributes. Both
 * sides build their texts with the same two functions, so a difference comes from the reading and
 * not from the formatting. libexpat reports elements of every name, so its list is cut down to the
 * Transforms afterwards, while the reader's side leaves out the others as they arrive. Once a side
 * has found a fault, its list grows no further.
 */
#include "testing/reference/xml_oracle.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <random>

#include "xml/xml_reader.h"

namespace ostrafel {
namespace {

// What the two handlers share through expat's user data pointer; transformFields has to be set
// before parsing starts.
struct ExpatReading {
  XmlEventList list;
  bool transformFields = false;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  ExpatReading& reading = *static_cast<ExpatReading*>(data);
  const bool filtered = reading.transformFields && std::string_view(name) == "Transform";
  std::vector<std::pair<std::string, std::string>> pairs;
  // expat passes names and values in turn and a null after the last pair, hence the step of two.
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
    if (!filtered || isTransformField(a[0])) pairs.emplace_back(a[0], a[1]);
  }
  reading.list.events.push_back(startEventText(name, pairs));
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  static_cast<ExpatReading*>(data)->list.events.push_back(endEventText(name));
}

}  // namespace

std::string startEventText(std::string_view name,
                           const std::vector<std::pair<std::string, std::string>>& attributes) {
  std::string text = "<";
  text.append(name);
  for (const auto& [key, value] : attributes) text.append(" ").append(key).append("=").append(value);
  return text;
}

std::string endEventText(std::string_view name) { return "</" + std::string(name); }

bool isTransformField(std::string_view attribute) {
  for (std::string_view field : {"DEF", "translation", "scale", "rotation", "center", "scaleOrientation"}) {
    if (attribute == field) return true;
  }
  return false;
}

XmlEventList expatEvents(std::string_view document, std::size_t piece, bool transformFields) {
  ExpatReading reading;
  reading.transformFields = transformFields;
  XmlEventList& list = reading.list;
  // Naming the encoding here makes expat read UTF-8 whatever the document's own declaration says.
  const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
  XML_SetUserData(parser.get(), &reading);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  // For 10 bytes and piece 0 the step becomes 11: substr cuts it to the 10 bytes there are, and
  // the loop runs once.
  if (piece == 0) piece = document.size() + 1;
  bool ok = true;
  for (std::size_t at = 0; ok && at < document.size(); at += piece) {
    const std::string_view part = document.substr(at, piece);
    ok = XML_Parse(parser.get(), part.data(), static_cast<int>(part.size()), XML_FALSE) == XML_STATUS_OK;
  }
  // Only this last call tells expat that the document is over, so an element left open, or an
  // empty document, fails here.
  if (ok) ok = XML_Parse(parser.get(), "", 0, XML_TRUE) == XML_STATUS_OK;
  if (!ok) {
    list.failed = true;
    list.failedLine = static_cast<long>(XML_GetCurrentLineNumber(parser.get()));
    list.failure = XML_ErrorString(XML_GetErrorCode(parser.get()));
  }
  return list;
}

namespace {

// Which attributes a reading keeps.
enum class Kept { allElements, transforms, transformFields };

// The reader's events in the oracle's form; a fault ends what is compared.
class OurEvents final : public XmlEvents {
 public:
  // The fields round implies the Transforms round: transformFields sets both flags, transforms
  // only the first.
  explicit OurEvents(Kept kept)
      : transformsOnly_(kept != Kept::allElements), fieldsOnly_(kept == Kept::transformFields) {}
  bool wantsAttributes(std::string_view name) override { return !transformsOnly_ || name == "Transform"; }
  bool keepsAttribute(std::string_view name) override { return !fieldsOnly_ || isTransformField(name); }
  void startElement(const XmlStartTag& tag) override {
    if (failed || (transformsOnly_ && tag.name != "Transform")) return;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const XmlAttribute& a : *tag.attributes) pairs.emplace_back(a.name, a.value);
    events.push_back(startEventText(tag.name, pairs));
  }
  void endElement(std::string_view name, std::int64_t) override {
    if (failed || (transformsOnly_ && name != "Transform")) return;
    events.push_back(endEventText(name));
  }
  // Keeps the first fault alone; from then on the failed flag also shuts out start and end events.
  void malformed(std::int64_t line, XmlFault fault) override {
    if (failed) return;
    failed = true;
    failure = std::to_string(line) + ": " + std::string(faultText(fault));
  }
  std::vector<std::string> events;
  bool failed = false;
  std::string failure;

 private:
  bool transformsOnly_;
  bool fieldsOnly_;
};

OurEvents ourEvents(std::string_view document, std::mt19937& random, std::size_t longestPiece, Kept kept) {
  OurEvents events(kept);
  XmlReader::Limits limits;
  // A value written out in the document cannot be longer than the document.
  limits.longestValue = document.size();
  XmlReader reader(events, limits);
  std::uniform_int_distribution<std::size_t> pieces(1, longestPiece);
  for (std::size_t at = 0; at < document.size();) {
    // About one piece in four asks for the full size, which substr cuts to what is left: at 30 of
    // 100 bytes it feeds 70, and `at` becomes 130, which ends the loop.
    const std::size_t piece = random() % 4 == 0 ? document.size() : pieces(random);
    reader.feed(document.substr(at, piece));
    at += piece;
  }
  reader.finish();
  return events;
}

std::vector<std::string> onlyTransforms(const std::vector<std::string>& events) {
  std::vector<std::string> kept;
  for (const std::string& e : events) {
    // The space after the name keeps out longer names, such as "<TransformGroup DEF=a"; a
    // Transform without attributes matches by equality.
    if (e == "</Transform" || e == "<Transform" || e.starts_with("<Transform ")) kept.push_back(e);
  }
  return kept;
}

}  // namespace

// `longestPiece` must be at least 1, as it is a divisor here and the upper bound of the reader's
// pieces.
std::string readingDifference(std::string_view document, unsigned seed, std::size_t longestPiece) {
  std::mt19937 random(seed);
  const std::size_t expatPiece = 1 + random() % longestPiece;
  for (Kept kept : {Kept::allElements, Kept::transforms, Kept::transformFields}) {
    const XmlEventList expat = expatEvents(document, expatPiece, kept == Kept::transformFields);
    const OurEvents ours = ourEvents(document, random, longestPiece, kept);
    const std::vector<std::string> expected =
        kept != Kept::allElements ? onlyTransforms(expat.events) : expat.events;
    // Indexed by the value of Kept, so the order must stay that of the enum.
    const char* const what[] = {"(all elements)", "(Transforms only)", "(the fields of Transforms only)"};
    const auto dump = [&] {
      return std::string(what[static_cast<int>(kept)]) + "\nexpat: " +
             (expat.failed ? std::to_string(expat.failedLine) + ": " + expat.failure : "well-formed") +
             "\nours: " + (ours.failed ? ours.failure : "well-formed") + "\n" +
             std::string(document.substr(0, 2000));
    };
    const std::size_t common = std::min(ours.events.size(), expected.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (ours.events[i] != expected[i]) {
        return "event " + std::to_string(i) + ": ours " + ours.events[i].substr(0, 300) + ", expat's " +
               expected[i].substr(0, 300) + "\n" + dump();
      }
    }
    if (!expat.failed && ours.failed) return "a fault that expat does not find\n" + dump();
    if (!expat.failed && ours.events.size() != expected.size()) return "a different number of events\n" + dump();
    // Reached with a difference only where expat failed: if it stopped after 5 events, a reader
    // without a fault may report 7 but not 4. Where both failed, only the events they have in
    // common count.
    if (!ours.failed && ours.events.size() < expected.size()) return "fewer events than expat's\n" + dump();
  }
  return std::string();
}

}  // namespace ostrafel
