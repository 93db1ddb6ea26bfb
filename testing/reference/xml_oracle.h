// libexpat's reading of an XML document, as the list of events that the
// tests compare the project's own XML reader with: the oracle of its
// differential test and fuzz target. Test builds only.
#ifndef OSTRAFEL_TESTING_REFERENCE_XML_ORACLE_H_
#define OSTRAFEL_TESTING_REFERENCE_XML_ORACLE_H_

#include <string>
#include <string_view>
#include <vector>

namespace ostrafel {

// One event as text: "<name" for a start tag, then " name=value" for each
// attribute in the order written, or "</name" for an end tag.
struct XmlEventList {
  std::vector<std::string> events;
  bool failed = false;  // the document is not well-formed
  long failedLine = 0;
  std::string failure;  // expat's text for it
};

// The fields of a Transform that the program reads; the reference's own
// copy of the list.
bool isTransformField(std::string_view attribute);

// The events of `document`, read in pieces of `piece` bytes (0: whole).
// With `transformFields`, a Transform's start event names only the
// attributes that isTransformField names.
XmlEventList expatEvents(std::string_view document, std::size_t piece = 0, bool transformFields = false);

// The event texts of a start tag and an end tag, as expatEvents writes them.
std::string startEventText(std::string_view name,
                           const std::vector<std::pair<std::string, std::string>>& attributes);
std::string endEventText(std::string_view name);

// Compares the project's XmlReader with libexpat on `document`: where
// libexpat reads it, the reader must report no fault and the same events;
// where libexpat finds a fault, the events up to it must agree. Both are fed
// in pieces of 1 to `longestPiece` bytes drawn from `seed`; the reader once
// with every element's attributes, once with every attribute of the
// Transforms only, and once with only the fields of the Transforms that the
// program reads (as the program reads). Empty text when they agree, else
// what differs.
std::string readingDifference(std::string_view document, unsigned seed, std::size_t longestPiece);

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_REFERENCE_XML_ORACLE_H_
