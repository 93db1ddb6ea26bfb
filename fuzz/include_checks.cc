/*
 * Reads the bytes of a generated include from top to bottom and stops at the first mismatch.
 * includeFault() builds an IncludeReader and runs check(), which splits the bytes into line views
 * and then lets one method per section consume them through take(). The point array fills points_,
 * against which the prisms, the lathe and the sweeps are compared; the union of spheres fills
 * spheres_, against which the cones are compared. The order of the sections is therefore also the
 * order the calls need. A mismatch is thrown as a Fault from any depth and becomes the returned
 * text.
 */
#include "fuzz/include_checks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "testing/reference/reference_model.h"
#include "include_writer/degenerate_cone.h"
#include "testing/worked_example.h"

namespace ostrafel {
namespace {

// Caught in includeFault(). It owns its text, so the message outlives the reader and the views it
// was made from.
struct Fault {
  std::string what;
};

// A position as the writer forms it: "<" x ", " y ", " z "> ". The values
// are views into the include's bytes.
struct Position {
  std::string_view x, y, z;
  // Compares spellings, not numbers: "1.0" and "1.000" differ. The sections have to repeat the
  // point array's text exactly.
  bool operator==(const Position&) const = default;
};

// A point of the point array or a sphere of a sweep: position and radius.
struct Point {
  Position position;
  std::string_view radius;
  bool operator==(const Point&) const = default;
};

// Whether `name` followed by `rest` is an identifier.
bool isIdentifier(std::string_view name, std::string_view rest = {}) {
  const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const auto alnum = [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); };
  // An empty name leaves the first character to `rest`, so "" with "_prism_z" is accepted, while
  // "2curve" fails on its digit although digits are allowed further on.
  const std::string_view first = name.empty() ? rest : name;
  if (first.empty() || !alpha(first[0])) return false;
  return std::all_of(name.begin(), name.end(), alnum) && std::all_of(rest.begin(), rest.end(), alnum);
}

// Good for one check(): next_, points_ and spheres_ are never reset. It keeps a view of the bytes
// and a reference to the expectation, so both must outlive it.
class IncludeReader {
 public:
  IncludeReader(std::string_view bytes, const IncludeExpectation& expected)
      : bytes_(bytes), expected_(expected) {}

  void check() {
    splitLines();
    header();
    // The header's lines are taken by now, so nothing follows in a file of six lines. With no
    // sphere section to count, recordCount is not looked at here.
    if (lines_.size() == 6) {
      if (expected_.pointDataCount != 0) fail("header only, but there are point-data records");
      return;
    }
    // The sections below read points_[0] and points_.size() - 1. This check, with the count test
    // in pointArray(), ensures that there is at least one point.
    if (expected_.pointDataCount <= 0) fail("sections without any point-data record");
    pointArray();
    prism("Z", "_prism_z =", 2);
    prism("Y", "_prism_y =", 1);
    lathe();
    sweep("cubic");
    sweep("linear");
    spheres();
    cones();
    if (next_ != lines_.size()) fail("lines after the cones");
  }

 private:
  // next_ counts the lines taken, so right after take() it is the 1-based number of the line in
  // hand. Since this never returns, callers can go straight on with what they have just checked.
  [[noreturn]] void fail(const std::string& what) const {
    throw Fault{"line " + std::to_string(next_) + ": " + what};
  }

  // Every line ends in CR LF; a CR inside a line is only that of the lines
  // that are a lone CR or end in one by design.
  void splitLines() {
    static const std::string kDateLine = headerLines("")[1];
    // This also ensures that the search for CR LF below finds an end for every line, so `end` is
    // never npos.
    if (bytes_.size() < 2 || bytes_.substr(bytes_.size() - 2) != "\r\n") {
      fail("the file does not end in CR LF");
    }
    // Counted beforehand so that lines_ is allocated once.
    std::size_t lineFeeds = 0;
    for (const char* at = bytes_.data(), *const end = at + bytes_.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
         ++at) {
      ++lineFeeds;
    }
    lines_.reserve(lineFeeds);
    std::size_t start = 0;
    while (start < bytes_.size()) {
      const std::size_t end = bytes_.find("\r\n", start);
      // The search is for the pair: CR CR LF gives a line that is a lone CR, while a line feed
      // without its CR stays inside a line and is caught here.
      const std::string_view line = bytes_.substr(start, end - start);
      if (line.find('\n') != std::string_view::npos) fail("a line feed without its CR");
      lines_.push_back(line);
      start = end + 2;
    }
    for (const std::string_view line : lines_) {
      // Only the text is matched, not the place. A lone CR where none belongs gets past this loop
      // and is refused when its section is read.
      if (line.find('\r') != std::string_view::npos && line != "\r" &&
          line != kDateLine) {
        throw Fault{"a lone CR inside the line «" + std::string(line) + "»"};
      }
    }
  }

  // Nothing else moves next_, so a file that is cut short ends in a fault and not in a read past
  // lines_.
  std::string_view take() {
    if (next_ >= lines_.size()) fail("the file ends too early");
    return lines_[next_++];
  }

  void expectLine(std::string_view text) {
    const std::string_view line = take();
    // The match is exact, trailing blanks included, as in "lathe{ ".
    if (line != text) fail("«" + std::string(line) + "» where «" + std::string(text) + "» belongs");
  }

  // The rest of `line` after `prefix`, or a fault.
  std::string_view after(std::string_view line, std::string_view prefix) {
    // substr shortens its length to what is there, so a line shorter than the prefix compares
    // unequal and the substr below cannot start past the end.
    if (line.substr(0, prefix.size()) != prefix) {
      fail("«" + std::string(line) + "» does not begin with «" + std::string(prefix) + "»");
    }
    return line.substr(prefix.size());
  }

  std::string_view before(std::string_view line, std::string_view suffix) {
    // The length is tested first because the subtraction would wrap around for a line shorter than
    // the suffix.
    if (line.size() < suffix.size() || line.substr(line.size() - suffix.size()) != suffix) {
      fail("«" + std::string(line) + "» does not end in «" + std::string(suffix) + "»");
    }
    return line.substr(0, line.size() - suffix.size());
  }

  std::string_view value(std::string_view text) {
    if (!isValueText(text)) fail("the value «" + std::string(text) + "» holds other characters");
    return text;
  }

  std::int64_t count(std::string_view text) {
    std::int64_t n = 0;
    // At most 18 digits, so the largest count is 999999999999999999, below the int64 limit of
    // about 9.2e18, and the loop below cannot overflow. "0" passes; "03", "+3" and an empty text
    // do not.
    const bool digits = !text.empty() && text.size() < 19 &&
                        text.find_first_not_of("0123456789") == std::string_view::npos &&
                        (text.size() == 1 || text[0] != '0');
    if (!digits) fail("«" + std::string(text) + "» is not a count");
    for (char c : text) n = n * 10 + (c - '0');
    return n;
  }

  // Cuts one value off the front of `text`, up to `delimiter`.
  std::string_view valueUpTo(std::string_view& text, std::string_view delimiter) {
    // `text` is the caller's cursor: from "1.000, 0.500, 2.000> " with the delimiter ", " this
    // returns "1.000" and leaves "0.500, 2.000> ".
    const std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos) fail("no «" + std::string(delimiter) + "» after a value");
    const std::string_view result = value(text.substr(0, at));
    text.remove_prefix(at + delimiter.size());
    return result;
  }

  Position position(std::string_view& text) {
    text = after(text, "<");
    Position p;
    p.x = valueUpTo(text, ", ");
    p.y = valueUpTo(text, ", ");
    // The blank after ">" belongs to the position. Once a caller has cut " ;" off "<1.000, 0.500,
    // 2.000>  ;", nothing is left over, so it can insist on empty text afterwards.
    p.z = valueUpTo(text, "> ");
    return p;
  }

  void declaration(std::string_view suffix) {
    const std::string_view line = take();
    // "#declare curve_prism_z =" with the suffix "_prism_z =" gives the name "curve" and the rest
    // "_prism_z". The checks on identifier and length apply to both together.
    const std::string_view name = before(after(line, "#declare "), suffix);
    const std::string_view rest = before(suffix, " =");
    const auto declared = [&] { return std::string(name) + std::string(rest); };
    if (!isIdentifier(name, rest)) fail("«" + declared() + "» is not a POV-Ray identifier");
    // POV-Ray 3.7 stops at a longer one with "String too long".
    if (name.size() + rest.size() > 255) fail("«" + declared() + "» is longer than 255 characters");
    // The first declaration read, that of the Z prism, sets the prefix that the later ones must
    // repeat.
    if (!prefix_) prefix_ = name;
    if (*prefix_ != name) fail("declared names with different prefixes");
  }

  void header() {
    const std::string_view first = take();
    const std::string_view name = before(after(first, "//   pointData from "), ".x3d");
    if (expected_.headerName && name != *expected_.headerName) {
      fail("the header names «" + std::string(name) + "», not «" + *expected_.headerName + "»");
    }
    for (char c : name) {
      // Without the cast, a byte above 0x7f would be negative where char is signed and would be
      // taken for a control character.
      if (static_cast<unsigned char>(c) < 0x20) fail("a control character in the header");
    }
    static const std::vector<std::string> golden = headerLines("");
    // Starts at 1 because the first line, which holds the name, was read above.
    for (std::size_t k = 1; k < golden.size(); ++k) expectLine(golden[k]);
  }

  void pointArray() {
    expectLine("//--- pointArray ");
    const std::string_view countLine = take();
    const std::int64_t n = count(before(after(countLine, "#declare pointDataCount = "), " ;"));
    if (n != expected_.pointDataCount) fail("the point array declares the wrong count");
    expectLine("#declare pointArray = array mixed [pointDataCount][2] ;");
    // The cap keeps a huge count from reserving memory for points the file cannot hold; take()
    // faults once the lines run out.
    points_.reserve(static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(lines_.size()))));
    for (std::int64_t k = 0; k < n; ++k) {
      // Each record takes two lines, the position under [k][0] and then the radius under [k][1].
      std::string_view rest = before(afterEntry(take(), k, "][0] = "), " ;");
      Point point;
      point.position = position(rest);
      if (!rest.empty()) fail("text after the position");
      point.radius = value(before(afterEntry(take(), k, "][1] = "), " ;"));
      points_.push_back(point);
    }
  }

  // The rest of `line` after "#declare pointArray[", the index `k` and
  // `tail`, or a fault.
  std::string_view afterEntry(std::string_view line, std::int64_t k, std::string_view tail) {
    // An int64 needs at most 20 characters, sign included, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    const std::string_view index(digits, static_cast<std::size_t>(end - digits));
    const std::string_view rest = after(line, "#declare pointArray[");
    // If `rest` is shorter than the index, the first test already fails and the second substr is
    // not reached. For k = 1, "10][0] = " matches the index but fails on the tail, which must
    // begin with "]".
    if (rest.substr(0, index.size()) != index || rest.substr(index.size(), tail.size()) != tail) {
      fail("«" + std::string(line) + "» does not begin with «#declare pointArray[" + std::string(index) +
           std::string(tail) + "»");
    }
    return rest.substr(index.size() + tail.size());
  }

  // A two-coordinate vector "<a,b>", optionally followed by `comma`.
  std::pair<std::string_view, std::string_view> vector2(std::string_view text) {
    text = after(text, "<");
    const std::string_view a = valueUpTo(text, ",");
    const std::string_view b = valueUpTo(text, ">");
    if (!text.empty()) fail("text after a vector");
    return {a, b};
  }

  std::string_view coordinate(const Position& p, int which) {
    // 1 selects y and any other number z; x comes first in both prisms.
    return which == 1 ? p.y : p.z;
  }

  // The outline lists every point-data record, then the first one again.
  void prism(const std::string& plane, std::string_view suffix, int second) {
    expectLine("\r");
    expectLine("//--- prism " + plane);
    declaration(suffix);
    expectLine("prism {");
    expectLine("    linear_spline");
    const std::int64_t m = count(before(after(take(), "    0, 1, "), ","));
    if (m != expected_.pointDataCount + 1) fail("the prism's count is not that of its points");
    for (std::int64_t k = 0; k < m; ++k) {
      std::string_view line = after(take(), "    ");
      const bool last = k == m - 1;
      if (!line.empty() && line.back() == ',') {
        if (last) fail("a comma after the closing point");
        line.remove_suffix(1);
      }
      // With 2 point-data records m is 3, and k = 0, 1, 2 are compared with points 0, 1, 0.
      const Point& want = points_[last ? 0 : static_cast<std::size_t>(k)];
      if (vector2(line) != std::pair(want.position.x, coordinate(want.position, second))) {
        fail("a prism point that is not the point array's");
      }
    }
    expectLine("}");
  }

  void lathe() {
    expectLine("");
    expectLine("//--- lathe");
    declaration("_lathe =");
    expectLine("lathe{ ");
    expectLine("      cubic_spline");
    const std::int64_t k = count(before(after(take(), "      "), ","));
    if (k != expected_.pointDataCount) fail("the lathe's count is not that of its points");
    for (std::int64_t i = 0; i < k; ++i) {
      std::string_view line = after(take(), "      ");
      // The last point keeps whatever follows its vector, so a separator there makes vector2()
      // fail.
      if (i < k - 1) line = before(line, ", ");
      const Position& want = points_[static_cast<std::size_t>(i)].position;
      if (vector2(line) != std::pair(want.x, want.y)) fail("a lathe point that is not the point array's");
    }
    expectLine("      }");
  }

  // Spheres: the first point-data record, each of them, then the last one.
  void sweep(const std::string& spline) {
    expectLine("");
    expectLine("//--- " + spline + " spline sweep");
    expectLine("#declare sf=1;");
    declaration("_sweep_" + spline + " =");
    expectLine("sphere_sweep {");
    expectLine("     " + spline + "_spline");
    const std::int64_t s = count(before(after(take(), "     "), ","));
    if (s != expected_.pointDataCount + 2) fail("the sweep's count is not that of its spheres");
    for (std::int64_t i = 0; i < s; ++i) {
      std::string_view line = after(take(), "     ");
      // From "<3.250, 1.000, -0.750> , 0.200*sf" this leaves the text before "*sf"; position()
      // then uses up everything through "> ", and ", 0.200" remains for the radius.
      line = before(line, i < s - 1 ? "*sf, " : "*sf");
      Point sphere;
      sphere.position = position(line);
      sphere.radius = value(after(line, ", "));
      // With 2 points s is 4, and spheres 0, 1, 2, 3 must be points 0, 0, 1, 1, so both ends
      // appear twice.
      const std::size_t want = i == 0 ? 0 : i == s - 1 ? points_.size() - 1 : static_cast<std::size_t>(i - 1);
      if (sphere != points_[want]) fail("a sweep sphere that is not the point array's");
    }
    expectLine("     tolerance 0.000001");
    expectLine("     }");
  }

  // One sphere per record, every record.
  void spheres() {
    expectLine("");
    expectLine("//--- plotted spheres");
    declaration("_spheres =");
    expectLine("union {");
    // recordCount is compared only after the loop, so it serves here as a size hint, capped by the
    // number of lines.
    spheres_.reserve(static_cast<std::size_t>(
        std::min<std::int64_t>(expected_.recordCount, static_cast<std::int64_t>(lines_.size()))));
    // The size test ends the loop for a union that is never closed; expectLine() below then
    // reports the early end.
    while (next_ < lines_.size() && lines_[next_] != "     }") {
      std::string_view line = before(after(take(), "     sphere{<0,0,0>, "), " }");
      Point sphere;
      sphere.radius = valueUpTo(line, " translate ");
      sphere.position = position(line);
      if (!line.empty()) fail("text after a sphere's position");
      spheres_.push_back(sphere);
    }
    expectLine("     }");
    if (static_cast<std::int64_t>(spheres_.size()) != expected_.recordCount) {
      fail("the union of spheres does not hold one sphere per record");
    }
  }

  // The record texts of a sphere; its values hold number characters only.
  static TransformRecord recordOf(const Point& sphere) {
    const auto wide = [](std::string_view text) { return std::u16string(text.begin(), text.end()); };
    return TransformRecord(u"", wide(sphere.position.x), wide(sphere.position.y),
                           wide(sphere.position.z), wide(sphere.radius));
  }

  // One cone from each record to the next, but where POV-Ray would refuse
  // it: both ends at one point.
  void cones() {
    expectLine("");
    expectLine("//--- plotted cones");
    declaration("_cones =");
    expectLine("union {");
    std::vector<TransformRecord> records;
    records.reserve(spheres_.size());
    for (const Point& sphere : spheres_) records.push_back(recordOf(sphere));
    // Written as i + 1 < size() because size() - 1 would wrap around when there are no spheres.
    for (std::size_t i = 0; i + 1 < spheres_.size(); ++i) {
      // A skipped pair takes no line, so a cone written there anyway is held against whatever must
      // come next and refused. Comparing with == would miss one place spelt in two ways.
      if (isDegenerateCone(records[i], records[i + 1])) continue;
      std::string_view line = before(after(take(), "     cone{"), "}");
      Point from, to;
      from.position = position(line);
      line = after(line, ",");
      from.radius = valueUpTo(line, ",");
      to.position = position(line);
      line = after(line, ",");
      to.radius = value(line);
      // The radii are compared too, so each end must repeat its sphere's whole text.
      if (from != spheres_[i] || to != spheres_[i + 1]) fail("a cone that does not join two spheres");
    }
    expectLine("     }");
  }

  std::string_view bytes_;
  const IncludeExpectation& expected_;
  std::vector<std::string_view> lines_;  // into bytes_
  // Index into lines_ of the next line to take.
  std::size_t next_ = 0;
  std::optional<std::string_view> prefix_;  // into bytes_
  // Filled by pointArray() in index order; not empty once that has returned.
  std::vector<Point> points_;
  // Filled by spheres() in file order, which is the order in which cones() pairs neighbours.
  std::vector<Point> spheres_;
};

}  // namespace

std::string includeFault(std::string_view bytes, const IncludeExpectation& expected) {
  try {
    IncludeReader(bytes, expected).check();
  } catch (const Fault& fault) {
    // Only a Fault becomes text; other exceptions, such as a failed allocation, go on to the
    // caller.
    return fault.what;
  }
  return std::string();
}

}  // namespace ostrafel
