// Writes the inputs of the benchmark's workloads, in the layouts that real
// exporters write, with numbers from a fixed pseudo-random sequence so that
// every run gets the same bytes. Usage: workload_generator KIND FILE [COUNT]
//   blender  Blender's layout: each point a Transform with its translation,
//            scale and rotation lines, a nested _ifs_ Transform holding a
//            Material, a coordIndex line of about 1.5 kB and a point line of
//            about 4 kB (COUNT points, default 30 000: about 200 MB)
//   otherlayout  the same scene as blender, each element on one line and its
//            attributes between single quotes, as other exporters write it
//   curve    the layout of examples/curve.x3d (COUNT points, default 10^6)
//   longline one line of COUNT bytes (default 200 000 000) that opens with a
//            Transform DEF and goes on with mesh numbers, then its attribute
//            lines
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A 64-bit linear congruential sequence: the same numbers on every machine.
class Numbers {
 public:
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  // A value in [-range, range) with six decimals, as Blender prints it.
  void appendValue(std::string& out, double range) {
    const double v = (static_cast<double>(next() % 2000000) / 1000000.0 - 1.0) * range;
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    out += text;
  }

 private:
  std::uint64_t state_ = 20231008;
};

void put(std::FILE* file, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    std::perror("write");
    std::exit(1);
  }
}

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE X3D PUBLIC \"ISO//Web3D//DTD X3D 3.0//EN\" "
    "\"http://www.web3d.org/specifications/x3d-3.0.dtd\">\n"
    "<X3D version=\"3.0\" profile=\"Immersive\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsd:noNamespaceSchemaLocation=\"http://www.web3d.org/specifications/x3d-3.0.xsd\">\n"
    "<head>\n"
    "\t<meta name=\"filename\" content=\"workload.x3d\" />\n"
    "\t<meta name=\"generator\" content=\"Blender 3.6.2\" />\n"
    "</head>\n"
    "<Scene>\n"
    "\t<NavigationInfo headlight=\"false\" visibilityLimit=\"0.0\" type='\"EXAMINE\", \"ANY\"' "
    "avatarSize=\"0.25, 1.75, 0.75\" />\n"
    "\t<Background DEF=\"WO_World\" groundColor=\"0.051 0.051 0.051\" "
    "skyColor=\"0.051 0.051 0.051\" />\n";
const char kTail[] = "</Scene>\n</X3D>\n";

void appendTriple(std::string& out, Numbers& numbers, double range) {
  numbers.appendValue(out, range);
  out += ' ';
  numbers.appendValue(out, range);
  out += ' ';
  numbers.appendValue(out, range);
}

// The three attribute lines and the closing ">" of a Transform at `indent`.
void appendTransformAttributes(std::string& out, Numbers& numbers, const std::string& indent,
                               double scale) {
  out += indent + "           translation=\"";
  appendTriple(out, numbers, 10.0);
  out += "\"\n" + indent + "           scale=\"";
  char text[64];
  std::snprintf(text, sizeof text, "%.6f %.6f %.6f", scale, scale, scale);
  out += text;
  out += "\"\n" + indent + "           rotation=\"0.000000 0.707107 0.707107 3.141593\"\n";
  out += indent + "           >\n";
}

// The block in another layout: each element on one line, its attributes
// between single quotes.
std::string inOtherLayout(const std::string& block) {
  std::string out;
  out.reserve(block.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    const char c = block[i];
    if (c == '"') {
      out += '\'';
    } else if (c == '\n' && i > 0 && block[i - 1] != '>') {
      out += ' ';
      while (i + 1 < block.size() && (block[i + 1] == '\t' || block[i + 1] == ' ')) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void writeBlender(std::FILE* file, long count, bool otherLayout) {
  Numbers numbers;
  put(file, kHead);
  std::string block;
  for (long n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "pointData_%04ld", n);
    block.clear();
    block += "\t<Transform DEF=\"" + std::string(name) + "_TRANSFORM\"\n";
    appendTransformAttributes(block, numbers, "\t", 0.05 + static_cast<double>(n % 7) / 100.0);
    block += "\t\t<Transform DEF=\"" + std::string(name) + "_ifs_TRANSFORM\"\n";
    appendTransformAttributes(block, numbers, "\t\t", 1.0);
    block += "\t\t\t<Shape>\n\t\t\t\t<Appearance>\n";
    block += "\t\t\t\t\t<Material DEF=\"MA_Material_" + std::to_string(n % 12) + "\"\n";
    block += "\t\t\t\t\t          diffuseColor=\"0.800 0.800 0.800\"\n";
    block += "\t\t\t\t\t          specularColor=\"0.401 0.401 0.401\"\n";
    block += "\t\t\t\t\t          emissiveColor=\"0.000 0.000 0.000\"\n";
    block += "\t\t\t\t\t          ambientIntensity=\"0.333\"\n";
    block += "\t\t\t\t\t          shininess=\"0.098\"\n";
    block += "\t\t\t\t\t          transparency=\"0.0\"\n";
    block += "\t\t\t\t\t          />\n";
    block += "\t\t\t\t</Appearance>\n";
    block += "\t\t\t\t<IndexedFaceSet solid=\"true\"\n";
    block += "\t\t\t\t                coordIndex=\"";
    for (int i = 0; block.size() < 2300; ++i) {
      block += std::to_string(i % 482) + ' ' + std::to_string((i + 1) % 482) + ' ' +
               std::to_string((i + 17) % 482) + ' ' + std::to_string((i + 16) % 482) + " -1 ";
    }
    block += "\"\n\t\t\t\t                >\n";
    block += "\t\t\t\t\t<Coordinate DEF=\"coords_ME_" + std::string(name) + "\"\n";
    block += "\t\t\t\t\t            point=\"";
    const std::size_t pointStart = block.size();
    while (block.size() - pointStart < 4000) {
      appendTriple(block, numbers, 1.0);
      block += ' ';
    }
    block += "\"\n\t\t\t\t\t            />\n";
    block += "\t\t\t\t</IndexedFaceSet>\n\t\t\t</Shape>\n\t\t</Transform>\n\t</Transform>\n";
    put(file, otherLayout ? inOtherLayout(block) : block);
  }
  put(file, kTail);
}

void writeCurve(std::FILE* file, long count) {
  Numbers numbers;
  put(file, kHead);
  std::string block;
  for (long n = 1; n <= count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "pointData_%07ld", n);
    block.clear();
    block += "\t<Transform DEF=\"" + std::string(name) + "_TRANSFORM\"\n";
    appendTransformAttributes(block, numbers, "\t", 0.1 + static_cast<double>(n % 5) / 10.0);
    block += "\t\t<Transform DEF=\"" + std::string(name) + "_ifs_TRANSFORM\"\n";
    block += "\t\t           translation=\"0.000000 0.000000 0.000000\"\n";
    block += "\t\t           scale=\"1.000000 1.000000 1.000000\"\n";
    block += "\t\t           rotation=\"1.000000 0.000000 0.000000 1.570796\"\n";
    block += "\t\t           >\n";
    block += "\t\t\t<Group DEF=\"group_ME_Sphere." + std::to_string(n) + "\">\n";
    block += "\t\t\t</Group>\n\t\t</Transform>\n\t</Transform>\n";
    put(file, block);
  }
  put(file, kTail);
}

void writeLongLine(std::FILE* file, long bytes) {
  Numbers numbers;
  put(file, kHead);
  std::string piece = "\t<Transform DEF=\"pointData_1_TRANSFORM\" point=\"";
  long written = 0;
  while (written < bytes) {
    while (piece.size() < (1 << 20)) {
      appendTriple(piece, numbers, 1.0);
      piece += ", ";
    }
    if (written + static_cast<long>(piece.size()) > bytes) piece.resize(static_cast<std::size_t>(bytes - written));
    put(file, piece);
    written += static_cast<long>(piece.size());
    piece.clear();
  }
  std::string rest = "\"\n";
  appendTransformAttributes(rest, numbers, "\t", 0.25);
  rest += "\t</Transform>\n";
  put(file, rest);
  put(file, kTail);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: workload_generator blender|otherlayout|curve|longline FILE [COUNT]\n");
    return 2;
  }
  const std::string kind = argv[1];
  std::FILE* file = std::fopen(argv[2], "wb");
  if (!file) {
    std::perror(argv[2]);
    return 1;
  }
  const long count = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
  if (kind == "blender" || kind == "otherlayout") {
    writeBlender(file, count > 0 ? count : 30000, kind == "otherlayout");
  } else if (kind == "curve") {
    writeCurve(file, count > 0 ? count : 1000000);
  } else if (kind == "longline") {
    writeLongLine(file, count > 0 ? count : 200000000);
  } else {
    std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
    return 2;
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
