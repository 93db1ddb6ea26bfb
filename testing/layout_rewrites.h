// The same X3D scene written again in other layouts, as other programs or a
// hand in a text editor would write it: for the tests that the XML reading
// gives what the line scan gives for the scene in Blender's layout.
#ifndef OSTRAFEL_TESTING_LAYOUT_REWRITES_H_
#define OSTRAFEL_TESTING_LAYOUT_REWRITES_H_

#include <regex>
#include <string>
#include <vector>

namespace ostrafel {

// Every attribute value between single quotes.
inline std::string withSingleQuotes(const std::string& x3d) {
  static const std::regex kAttribute(R"re(([A-Za-z_:][-\w.:]*)="([^"']*)")re");
  return std::regex_replace(x3d, kAttribute, "$1='$2'");
}

// The whole scene on one line.
inline std::string onOneLine(const std::string& x3d) {
  static const std::regex kLineEnd(R"re(\r?\n[ \t]*)re");
  return std::regex_replace(x3d, kLineEnd, " ");
}

inline std::string withCrLf(const std::string& x3d) {
  static const std::regex kLf("\n");
  return std::regex_replace(x3d, kLf, "\r\n");
}

// The attributes of each Transform tag in the opposite order, on its first
// line.
inline std::string withReorderedAttributes(const std::string& x3d) {
  static const std::regex kTag(R"re(<Transform\s([^>]*?)(/?)>)re");
  static const std::regex kAttribute(R"re([A-Za-z_:][-\w.:]*\s*=\s*("[^"]*"|'[^']*'))re");
  std::string out;
  auto last = x3d.cbegin();
  for (std::sregex_iterator tag(x3d.begin(), x3d.end(), kTag), end; tag != end; ++tag) {
    out.append(last, (*tag)[0].first);
    const std::string inside = (*tag)[1].str();
    std::vector<std::string> attributes;
    for (std::sregex_iterator a(inside.begin(), inside.end(), kAttribute); a != end; ++a) {
      attributes.insert(attributes.begin(), a->str());
    }
    out += "<Transform";
    for (const std::string& attribute : attributes) out += " " + attribute;
    out += (*tag)[2].str() + ">";
    last = (*tag)[0].second;
  }
  out.append(last, x3d.cend());
  return out;
}

// Each number attribute split over lines: its name, "=" and value on lines
// of their own, and a line end after its first number.
inline std::string withSplitAttributes(const std::string& x3d) {
  static const std::regex kAttribute(R"re((translation|scale|rotation)="(\S+) )re");
  return std::regex_replace(x3d, kAttribute, "$1\n  =\n  \"$2\n");
}

// A comment and a processing instruction before each Transform, and the
// first space of each number attribute written as a character reference.
inline std::string withXmlMarkup(const std::string& x3d) {
  static const std::regex kTransform("<Transform");
  static const std::regex kAttribute(R"re((translation|scale|rotation)="(\S+) )re");
  const std::string marked = std::regex_replace(x3d, kTransform, "<!-- <Transform DEF=\"x\" --><?note ?><Transform");
  return std::regex_replace(marked, kAttribute, "$1=\"$2&#x20;");
}

struct LayoutRewrite {
  const char* name;
  std::string (*rewrite)(const std::string&);
};

inline const std::vector<LayoutRewrite>& layoutRewrites() {
  static const std::vector<LayoutRewrite> kRewrites = {
      {"single quotes", withSingleQuotes},
      {"one line", onOneLine},
      {"one line, single quotes", [](const std::string& x3d) { return onOneLine(withSingleQuotes(x3d)); }},
      {"CR LF and reordered attributes",
       [](const std::string& x3d) { return withCrLf(withReorderedAttributes(x3d)); }},
      {"reordered attributes", withReorderedAttributes},
      {"split attributes", withSplitAttributes},
      {"comments, processing instructions and references", withXmlMarkup},
  };
  return kRewrites;
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TESTING_LAYOUT_REWRITES_H_
