// The XML reader against libexpat: the same elements, attributes and values
// for generated documents, for the same documents mutated, and for the real
// X3D files beside the project.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testing/reference/xml_oracle.h"
#include "testing/test_files.h"

namespace ostrafel {
namespace {

// Where both read the document, the same events; where libexpat finds a
// fault, the same events up to it; never a fault that libexpat does not find.
void expectSameReading(const std::string& document, std::mt19937& random, const std::string& what,
                       std::size_t longestPiece = 64) {
  // A failed ASSERT returns from this helper only; the caller's loop goes on with its next
  // document.
  ASSERT_EQ(readingDifference(document, random(), longestPiece), "") << what;
}

// A random well-formed document of X3D's kind.
class DocumentMaker {
 public:
  explicit DocumentMaker(std::mt19937& random) : random_(random) {}

  std::string document() {
    std::string out;
    if (chance(10)) out += "\xEF\xBB\xBF";
    // An XML declaration may stand only at the very start, after the byte order mark at most, so
    // no white space is put before it.
    if (chance(2)) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + space();
    // Chosen anew for each document and before any element is made, because valueText reads it to
    // decide whether an undeclared entity is allowed.
    external_ = chance(2);
    if (external_) {
      out += "<!DOCTYPE X3D PUBLIC \"ISO//Web3D//DTD X3D 3.0//EN\" \"http://www.web3d.org/x3d-3.0.dtd\">";
    } else if (chance(4)) {
      out += "<!DOCTYPE X3D [<!ELEMENT X3D ANY>\n<!-- a comment -->]>";
    }
    out += space();
    element(out, 0);
    out += space();
    if (chance(3)) out += "<!-- end -->\n";
    return out;
  }

 private:
  // True once in oneIn draws on average; chance(1) would always be true.
  bool chance(int oneIn) { return random_() % static_cast<unsigned>(oneIn) == 0; }
  template <typename T>
  const T& pick(const std::vector<T>& from) { return from[random_() % from.size()]; }

  std::string space() {
    static const std::vector<std::string> kSpaces = {"", " ", "\n", "\r\n", "\t", "\n\t\t", "\r", "  \r\n  "};
    return pick(kSpaces);
  }
  std::string number() {
    std::string n = chance(3) ? "-" : "";
    n += std::to_string(random_() % 100);
    // Three times in four the number gets a fraction, as in -37.4512.
    if (chance(4) == false) n += "." + std::to_string(random_() % 1000000);
    if (chance(8)) n += "e-0" + std::to_string(random_() % 9);
    return n;
  }
  std::string valueText(char quote) {
    // White space comes both as characters and as references, because XML treats them differently:
    // a line break in a value is read as a space, while &#10; stays a line break. A bare "<" or
    // "&" is left out, since it would make the document faulty.
    static const std::vector<std::string> kPieces = {
        " ", "  ", "\t", "\n", "\r\n", "\r", ",", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#x20;", "&#32;",
        "&#10;", "&#xD;", "&#x9;", "&#xE9;", "&#x20AC;", "&#x1F600;", "\xC3\xA9", ">", "]]>", "?>", "--"};
    std::string v;
    const int count = static_cast<int>(random_() % 6);
    for (int i = 0; i < count; ++i) {
      if (chance(3)) v += pick(kPieces);
      else v += number();
      if (chance(2)) v += " ";
    }
    // Only the other kind of quote may stand in a value as it is; its own would close it.
    if (chance(6)) v += quote == '"' ? "'" : "\"";
    // No document here declares nbsp. XML makes that a fault of form without a DTD, but not where
    // an external one is named that might declare it.
    if (external_ && chance(10)) v += "&nbsp;";
    return v;
  }
  void attributes(std::string& out) {
    static const std::vector<std::string> kNames = {"DEF", "USE", "translation", "scale", "rotation", "center",
                                                    "scaleOrientation", "point", "x:y", "a-b", "_c.d"};
    // A name drawn twice is skipped, since a repeated attribute is a fault. A tag may therefore
    // have fewer attributes than count.
    std::vector<std::string> used;
    const int count = static_cast<int>(random_() % 6);
    for (int i = 0; i < count; ++i) {
      const std::string& name = pick(kNames);
      if (std::find(used.begin(), used.end(), name) != used.end()) continue;
      used.push_back(name);
      const char quote = chance(2) ? '"' : '\'';
      // At least one blank stands before each name, as XML requires; the space around the equals
      // sign is optional.
      out += (chance(2) ? " " : space() + " ") + name + (chance(4) ? " = " : "=") + quote +
             valueText(quote) + quote;
    }
  }
  void element(std::string& out, int depth) {
    static const std::vector<std::string> kElements = {"X3D", "Scene", "Transform", "Transform", "Group",
                                                       "Shape", "Coordinate", "IndexedFaceSet", "transform"};
    // The root is X3D in every document, to match the name in the DOCTYPE.
    const std::string name = depth == 0 ? "X3D" : pick(kElements);
    out += "<" + name;
    attributes(out);
    out += space();
    // Elements at depth 5 are closed at once, which bounds the recursion; higher up one in three
    // is empty too.
    if (depth > 4 || chance(3)) {
      out += "/>";
      return;
    }
    out += ">";
    const int children = static_cast<int>(random_() % 4);
    for (int i = 0; i < children; ++i) {
      out += space();
      // Half of the draws give a child element. The others give text or hold what looks like a
      // Transform tag inside a comment, a CDATA section or a processing instruction, where it must
      // not be read as an element. The "]] ]]>" also tests that two brackets alone do not end the
      // section.
      switch (random_() % 8) {
        case 0: out += "<!-- <Transform DEF='x'/> - -->"; break;
        case 1: out += "<![CDATA[ <Transform/> ]] ]]>"; break;
        case 2: out += "<?pi <Transform/> ?>"; break;
        case 3: out += "text &amp; &#60;more&#x3E; > ]"; break;
        default: element(out, depth + 1);
      }
    }
    out += space() + "</" + name + (chance(4) ? " " : "") + ">";
  }

  std::mt19937& random_;
  bool external_ = false;
};

// The document with a few bytes changed, removed, doubled or put in.
std::string mutated(std::string document, std::mt19937& random) {
  // Mostly characters that carry meaning in markup, so that a change is likely to hit the syntax.
  // The last byte opens a two-byte UTF-8 character and is broken where no fitting byte follows.
  static const std::string kBytes = "<>/=\"'&;#!?-[]x \n\r\t\xC3";
  const int changes = 1 + static_cast<int>(random() % 3);
  // An erase can leave nothing, and the modulo below would then divide by 0.
  for (int i = 0; i < changes && !document.empty(); ++i) {
    const std::size_t at = random() % document.size();
    switch (random() % 4) {
      case 0: document[at] = kBytes[random() % kBytes.size()]; break;
      case 1: document.erase(at, 1 + random() % 4); break;
      case 2: document.insert(at, 1, kBytes[random() % kBytes.size()]); break;
      // Up to 15 bytes are doubled in place; a length of 0 leaves the document as it was. A
      // mutated document may thus still be well-formed, which the comparison allows for.
      default: document.insert(at, document.substr(at, random() % 16)); break;
    }
  }
  return document;
}

TEST(XmlDifferentialTest, GeneratedAndMutatedDocumentsReadAsLibexpatReadsThem) {
  // The fixed seed makes a failure repeatable. The maker and the mutations draw from the same
  // generator, so an added draw changes all documents that follow.
  std::mt19937 random(20261225);
  DocumentMaker maker(random);
  int wellFormed = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string document = maker.document();
    // The maker's own promise is checked first: for a document libexpat rejects, the comparison
    // would cover only the part before the fault. This ASSERT stands in the test itself and ends
    // it.
    ASSERT_FALSE(expatEvents(document).failed) << "the maker made a document that is not well-formed:\n"
                                               << document;
    ++wellFormed;
    expectSameReading(document, random, "document " + std::to_string(i));
    // Each document is read once as made and four times mutated, which comes to 15000 comparisons
    // in all.
    for (int m = 0; m < 4; ++m) {
      expectSameReading(mutated(document, random), random,
                        "document " + std::to_string(i) + ", mutation " + std::to_string(m));
    }
  }
  EXPECT_EQ(wellFormed, 3000);
}

// The real files, and each with its DEF names given the pointData_ prefix:
// the same reading, and records whose values are libexpat's attribute values
// cut as the line scan cuts them.
TEST(XmlDifferentialTest, CorpusFilesReadAsLibexpatReadsThem) {
  // Without the variable or the directory the test is skipped, not failed, so it can run where the
  // corpus is absent.
  const char* source = std::getenv("OSTRAFEL_SOURCE_DIR");
  if (source == nullptr) GTEST_SKIP() << "OSTRAFEL_SOURCE_DIR is not set";
  const std::filesystem::path corpus = std::filesystem::path(source) / ".." / "shared" / "corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus.string();
  std::mt19937 random(7);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (entry.path().extension() != ".x3d") continue;
    ++files;
    const std::string original = fileBytes(entry.path());
    std::string prefixed = original;
    for (const std::string_view def : {"DEF=\"", "DEF='"}) {
      // The prefix goes in right after the opening quote: DEF="a" becomes DEF="pointData_a". The
      // search goes on from at + 1, past the match just handled, so no name is prefixed twice.
      for (std::size_t at = prefixed.find(def); at != std::string::npos; at = prefixed.find(def, at + 1)) {
        prefixed.insert(at + def.size(), "pointData_");
      }
    }
    for (const std::string& document : {original, prefixed}) {
      const XmlEventList expat = expatEvents(document);
      ASSERT_FALSE(expat.failed) << entry.path() << ": " << expat.failure;
      expectSameReading(document, random, entry.path().string(), 65536);
    }
  }
  // The exact number of .x3d files in the corpus, so that a missing one is noticed. It has to
  // change whenever a file is added or removed there.
  EXPECT_EQ(files, 21);
}

}  // namespace
}  // namespace ostrafel
