/*
 * Collects libexpat's reading of a document as a list of event texts. expatEvents hands its local
 * list to the parser as user data, and onStart and onEnd append to it while XML_Parse runs. An
 * error ends the feeding; the events gathered before it stay in the list beside the error's line
 * and text.
 */
#include "testing/xml_oracle.h"

#include <expat.h>

#include <memory>

namespace ostrafel {
namespace {

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) pairs.emplace_back(a[0], a[1]);
  static_cast<XmlEventList*>(data)->events.push_back(startEventText(name, pairs));
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  static_cast<XmlEventList*>(data)->events.push_back(endEventText(name));
}

}  // namespace

std::string startEventText(std::string_view name,
                           const std::vector<std::pair<std::string, std::string>>& attributes) {
  std::string text = "<";
  text.append(name);
  // Values go in as they are, without quotes or escapes: DEF with value a gives " DEF=a".
  for (const auto& [key, value] : attributes) text.append(" ").append(key).append("=").append(value);
  return text;
}

std::string endEventText(std::string_view name) { return "</" + std::string(name); }

XmlEventList expatEvents(std::string_view document, std::size_t piece) {
  XmlEventList list;
  // The encoding named here overrides one that the document declares; the deleter frees the parser
  // on return.
  const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                        XML_ParserFree);
  XML_SetUserData(parser.get(), &list);
  XML_SetElementHandler(parser.get(), onStart, onEnd);
  if (piece == 0) piece = document.size() + 1;
  bool ok = true;
  for (std::size_t at = 0; ok && at < document.size(); at += piece) {
    const std::string_view part = document.substr(at, piece);
    ok = XML_Parse(parser.get(), part.data(), static_cast<int>(part.size()), XML_FALSE) == XML_STATUS_OK;
  }
  // Only this closing call lets expat report a document that stops too early, an empty one
  // included.
  if (ok) ok = XML_Parse(parser.get(), "", 0, XML_TRUE) == XML_STATUS_OK;
  if (!ok) {
    list.failed = true;
    list.failedLine = static_cast<long>(XML_GetCurrentLineNumber(parser.get()));
    list.failure = XML_ErrorString(XML_GetErrorCode(parser.get()));
  }
  return list;
}

}  // namespace ostrafel
