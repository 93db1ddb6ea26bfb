/*
 * Checks the section writers of the include file one by one against the exact bytes they should
 * give. Each test builds a table from record texts, hands it to a section through a TextLineWriter
 * and compares the collected bytes whole, or looks for a fragment that spans line ends. Four
 * shared tables mix point data with other records, because the array, prism, lathe and sweep skip
 * the others while the two unions list them. The calls leave the threads at their default, which
 * has no pool, so the lines are written on the calling thread.
 */
#include "include_writer/include_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/include_test_support.h"

namespace ostrafel {
namespace {

// Tables in which a record that is not point data stands first, in the
// middle, last, or around a single point-data record.
TransformRecord pd1() { return makeRecord(u"pointData_001", u"1.000", u"0.500", u"2.000", u"0.100"); }
// Each text differs from the text of the same field in pd1, so two records swapped or a wrong
// field taken shows up in the bytes.
TransformRecord pd2() { return makeRecord(u"pointData_002", u"3.250", u"1.000", u"-0.750", u"0.200"); }
// Not point data by its name. Its coordinates occur in no other record here, so a section that
// fails to skip it gives itself away.
TransformRecord camera() { return makeRecord(u"Camera", u"7.000", u"8.000", u"9.000", u"1.000"); }
// The name differs from a point-data name in the case of one letter, "pointdata" for "pointData",
// and the expected bytes count it as another kind of record.
TransformRecord lamp() { return makeRecord(u"pointdata_Lamp", u"-4.000", u"5.000", u"6.000", u"0.500"); }

// One table with the label that a failed comparison prints.
struct Mixed {
  const char* name;
  RecordTable table;
};

// The order is a contract with expectForEachMixedTable, which pairs tables and expected bytes by
// index. The first three hold the same two point-data records in the same order, so a section that
// skips the camera usually expects the same bytes for them; the fourth holds pd1 alone. A table
// added here needs another expected entry in every test that uses them.
std::vector<Mixed> mixedTables() {
  return {{"other first", makeTable({camera(), pd1(), pd2()})},
          {"other in the middle", makeTable({pd1(), camera(), pd2()})},
          {"other last", makeTable({pd1(), pd2(), camera()})},
          {"one point among others", makeTable({camera(), pd1(), lamp()})}};
}

// The expected bytes of one section for each of mixedTables(), in order.
void expectForEachMixedTable(const std::function<void(TextLineWriter&, const RecordTable&)>& write,
                             const std::vector<std::string>& expected) {
  const std::vector<Mixed> tables = mixedTables();
  // ASSERT rather than EXPECT: it leaves the function, so that the loop below cannot read
  // expected[n] beyond the end of a shorter list.
  ASSERT_EQ(tables.size(), expected.size());
  for (std::size_t n = 0; n < tables.size(); ++n) {
    // EXPECT lets the loop go on, so one run reports each table that differs.
    EXPECT_EQ(bytesWrittenBy([&](TextLineWriter& writer) { write(writer, tables[n].table); }),
              expected[n])
        << tables[n].name;
  }
}

// Entry numbers count point data, not records: with the camera in the middle pd2 is record 3 but
// entry 1, and in the last table pd1 is record 2 but entry 0. The declared count must agree, as it
// sizes the array.
TEST(WritePointArray, NumbersThePointDataRecordsWithoutGaps) {
  // The blanks belong to the expected bytes: one at the end of the title line, and two before the
  // semicolon of a position, where one piece ends in a blank and the next begins with one.
  const std::string two = crlfLines({
      "//--- pointArray ",
      "#declare pointDataCount = 2 ;",
      "#declare pointArray = array mixed [pointDataCount][2] ;",
      "#declare pointArray[0][0] = <1.000, 0.500, 2.000>  ;",
      "#declare pointArray[0][1] = 0.100 ;",
      "#declare pointArray[1][0] = <3.250, 1.000, -0.750>  ;",
      "#declare pointArray[1][1] = 0.200 ;",
  });
  const std::string one = crlfLines({
      "//--- pointArray ",
      "#declare pointDataCount = 1 ;",
      "#declare pointArray = array mixed [pointDataCount][2] ;",
      "#declare pointArray[0][0] = <1.000, 0.500, 2.000>  ;",
      "#declare pointArray[0][1] = 0.100 ;",
  });
  expectForEachMixedTable(
      [](TextLineWriter& writer, const RecordTable& table) { writePointArray(writer, table); },
      {two, two, two, one});
}

// For POV-Ray 3.7, whose arrays hold one type: the radius as a vector.
TEST(WritePointArray, ForPovray37HoldsEachRadiusAsAVector) {
  // Against the mixed form only the array's declaration and column 1 change; the count and the
  // position lines stay byte for byte the same.
  const std::string two = crlfLines({
      "//--- pointArray ",
      "#declare pointDataCount = 2 ;",
      "#declare pointArray = array [pointDataCount][2] ;",
      "#declare pointArray[0][0] = <1.000, 0.500, 2.000>  ;",
      "#declare pointArray[0][1] = <0.100, 0.100, 0.100> ;",
      "#declare pointArray[1][0] = <3.250, 1.000, -0.750>  ;",
      "#declare pointArray[1][1] = <0.200, 0.200, 0.200> ;",
  });
  const std::string one = crlfLines({
      "//--- pointArray ",
      "#declare pointDataCount = 1 ;",
      "#declare pointArray = array [pointDataCount][2] ;",
      "#declare pointArray[0][0] = <1.000, 0.500, 2.000>  ;",
      "#declare pointArray[0][1] = <0.100, 0.100, 0.100> ;",
  });
  expectForEachMixedTable(
      [](TextLineWriter& writer, const RecordTable& table) {
        writePointArray(writer, table, PointArrayForm::vectorsOnly);
      },
      {two, two, two, one});
}

// The expected prism on the z plane. The callers pass the point lines with their commas, since
// these depend on where the records stand in the table; a null second means a table with one
// point-data record.
std::string prismZ(const char* first, const char* second, const char* closing) {
  std::vector<std::string> lines = {"\r", "//--- prism Z", "#declare curve_prism_z =", "prism {",
                                    "    linear_spline"};
  // The closing point is counted too: two records make 3 points, one record makes 2.
  lines.push_back(second ? "    0, 1, 3," : "    0, 1, 2,");
  lines.push_back(first);
  // The test is needed because making a std::string from a null pointer is undefined.
  if (second) lines.push_back(second);
  lines.push_back(closing);
  lines.push_back("}");
  std::string bytes;
  // The first entry is a CR of its own, so the section opens with CR CR LF, unlike the lathe,
  // which opens with a bare CR LF.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The outline closes on the first point-data record; only the line of the
// table's last record goes without a comma.
TEST(WritePrism, ListsThePointDataRecordsAndClosesOnTheFirstOfThem) {
  // In the third table the camera is the last record, so pd2 as record 2 keeps its comma before
  // the closing point; in the fourth the lamp is last and pd1 keeps its comma. In the first two
  // pd2 is itself the last record and has none.
  expectForEachMixedTable(
      [](TextLineWriter& writer, const RecordTable& table) {
        writePrism(writer, table, u"curve", PrismPlane::z);
      },
      {prismZ("    <1.000,2.000>,", "    <3.250,-0.750>", "    <1.000,2.000>"),
       prismZ("    <1.000,2.000>,", "    <3.250,-0.750>", "    <1.000,2.000>"),
       prismZ("    <1.000,2.000>,", "    <3.250,-0.750>,", "    <1.000,2.000>"),
       prismZ("    <1.000,2.000>,", nullptr, "    <1.000,2.000>")});
}

TEST(WritePrism, TheYPlaneTakesTheYText) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    // pd2 stands before pd1 here, so the outline must start and close on pd2: table order counts,
    // not the numbers in the names.
    writePrism(writer, makeTable({camera(), pd2(), pd1()}), u"curve", PrismPlane::y);
  });
  EXPECT_EQ(bytes, crlfLines({
                       "\r",
                       "//--- prism Y",
                       "#declare curve_prism_y =",
                       "prism {",
                       "    linear_spline",
                       "    0, 1, 3,",
                       "    <3.250,1.000>,",
                       "    <1.000,0.500>",
                       "    <3.250,1.000>",
                       "}",
                   }));
}

// Unlike the prism, the lathe drops the comma at the last point-data record, not at the table's
// last record. So with the camera last, pd2 still ends without one, and the first three tables
// give the same bytes.
TEST(WriteLathe, ListsEachPointDataRecordOnceAndCountsThem) {
  const std::string two = crlfLines({
      "",
      "//--- lathe",
      "#declare curve_lathe =",
      "lathe{ ",
      "      cubic_spline",
      "      2,",
      "      <1.000,0.500>, ",
      "      <3.250,1.000>",
      "      }",
  });
  const std::string one = crlfLines({
      "",
      "//--- lathe",
      "#declare curve_lathe =",
      "lathe{ ",
      "      cubic_spline",
      "      1,",
      "      <1.000,0.500>",
      "      }",
  });
  expectForEachMixedTable(
      [](TextLineWriter& writer, const RecordTable& table) { writeLathe(writer, table, u"curve"); },
      {two, two, two, one});
}

// The include's header notes that a lathe needs positive x, but the section neither drops nor
// changes such a point. The fragment runs from one line end to the closing brace, so it also pins
// that "-1.5" and "2" are not reformatted and that a lone point has no comma.
TEST(WriteLathe, WritesNegativeXAsItIs) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    writeLathe(writer, makeTable({makeRecord(u"pointData_a", u"-1.5", u"2", u"0", u"1")}), u"v");
  });
  EXPECT_NE(bytes.find("\r\n      <-1.5,2>\r\n      }\r\n"), std::string::npos);
}

// The expected sweep. The count line comes from the size of spheres, so callers must pass the list
// with its doubled ends already in it.
std::string sweep(const char* comment, const char* name, const char* spline,
                  const std::vector<std::string>& spheres) {
  std::vector<std::string> lines = {"", comment, "#declare sf=1;", name, "sphere_sweep {", spline,
                                    "     " + std::to_string(spheres.size()) + ","};
  for (std::size_t n = 0; n < spheres.size(); ++n) {
    // Every sphere but the last ends in a comma and a blank.
    lines.push_back("     " + spheres[n] + (n + 1 < spheres.size() ? ", " : ""));
  }
  lines.push_back("     tolerance 0.000001");
  lines.push_back("     }");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The first point-data record, every point-data record, then the last one.
TEST(WriteSweep, DoublesTheFirstAndLastPointDataRecords) {
  // The radius is written as a product with sf, which the section declares as 1 ahead of the sweep
  // that uses it.
  const std::string s1 = "<1.000, 0.500, 2.000> , 0.100*sf";
  const std::string s2 = "<3.250, 1.000, -0.750> , 0.200*sf";
  // The two splines differ in the title, the declared name and the spline keyword; the spheres
  // must be the same.
  for (SweepSpline spline : {SweepSpline::cubic, SweepSpline::linear}) {
    const bool cubic = spline == SweepSpline::cubic;
    const char* comment = cubic ? "//--- cubic spline sweep" : "//--- linear spline sweep";
    const char* name = cubic ? "#declare curve_sweep_cubic =" : "#declare curve_sweep_linear =";
    const char* line = cubic ? "     cubic_spline" : "     linear_spline";
    // Two records give 2 + 2 = 4 spheres. A single one is first, itself and last at once and so
    // gives 3, as the fourth table expects below.
    const std::string two = sweep(comment, name, line, {s1, s1, s2, s2});
    expectForEachMixedTable(
        [&](TextLineWriter& writer, const RecordTable& table) {
          writeSweep(writer, table, u"curve", spline);
        },
        {two, two, two, sweep(comment, name, line, {s1, s1, s1})});
  }
}

TEST(WriteSweep, KeepsTheRadiusTextAsItIs) {
  const std::string bytes = bytesWrittenBy([](TextLineWriter& writer) {
    writeSweep(writer, makeTable({makeRecord(u"pointData_1", u"1", u"2", u"3", u"0.5")}), u"c",
               SweepSpline::linear);
  });
  // The one record gives three equal spheres. This fragment matches one that ends in a comma, the
  // next one the last, which runs straight into the tolerance line; in both "0.5" must not become
  // "0.500".
  EXPECT_NE(bytes.find("\r\n     <1, 2, 3> , 0.5*sf, \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n     <1, 2, 3> , 0.5*sf\r\n     tolerance"), std::string::npos);
}

// The unions list every record, point data or not.
TEST(WriteSpheres, OneSpherePerRecord) {
  const std::string spheres1 = "     sphere{<0,0,0>, 0.100 translate <1.000, 0.500, 2.000>  }";
  const std::string spheres2 = "     sphere{<0,0,0>, 0.200 translate <3.250, 1.000, -0.750>  }";
  const std::string spheresCamera = "     sphere{<0,0,0>, 1.000 translate <7.000, 8.000, 9.000>  }";
  const std::string spheresLamp = "     sphere{<0,0,0>, 0.500 translate <-4.000, 5.000, 6.000>  }";
  // Puts the given spheres between the union's head and its closing brace, in the order of the
  // table.
  auto section = [](std::initializer_list<std::string> spheres) {
    std::string bytes = crlfLines({"", "//--- plotted spheres", "#declare curve_spheres =", "union {"});
    for (const std::string& sphere : spheres) bytes += sphere + "\r\n";
    return bytes + "     }\r\n";
  };
  // The lamp and the camera have their spheres here, so the fourth table gives three, although the
  // point array counts only one record in it.
  expectForEachMixedTable(
      [](TextLineWriter& writer, const RecordTable& table) { writeSpheres(writer, table, u"curve"); },
      {section({spheresCamera, spheres1, spheres2}), section({spheres1, spheresCamera, spheres2}),
       section({spheres1, spheres2, spheresCamera}), section({spheresCamera, spheres1, spheresLamp})});
}

// Three records give two cones, and a record in the middle ends one and starts the next. With the
// camera between pd1 and pd2 there is thus no cone straight from pd1 to pd2.
TEST(WriteCones, OneConePerPairOfConsecutiveRecords) {
  const std::string p1 = "<1.000, 0.500, 2.000> ,0.100";
  const std::string p2 = "<3.250, 1.000, -0.750> ,0.200";
  const std::string cam = "<7.000, 8.000, 9.000> ,1.000";
  const std::string lmp = "<-4.000, 5.000, 6.000> ,0.500";
  auto section = [](std::initializer_list<std::pair<std::string, std::string>> cones) {
    std::string bytes = crlfLines({"", "//--- plotted cones", "#declare curve_cones =", "union {"});
    for (const auto& [from, to] : cones) bytes += "     cone{" + from + "," + to + "}\r\n";
    return bytes + "     }\r\n";
  };
  expectForEachMixedTable(
      [](TextLineWriter& writer, const RecordTable& table) { writeCones(writer, table, u"curve"); },
      {section({{cam, p1}, {p1, p2}}), section({{p1, cam}, {cam, p2}}), section({{p1, p2}, {p2, cam}}),
       section({{cam, p1}, {p1, lmp}})});
}

// One record makes no pair, yet the union is still opened and closed, so that its name is
// declared.
TEST(WriteCones, ASingleRecordGivesAnEmptyUnion) {
  EXPECT_EQ(bytesWrittenBy([](TextLineWriter& writer) {
              writeCones(writer, makeTable({pd1()}), u"curve");
            }),
            crlfLines({"", "//--- plotted cones", "#declare curve_cones =", "union {", "     }"}));
}

// Whether the cone between two records is left out, as POV-Ray 3.7 refuses
// a cone whose ends lie less than 1e-10 apart (measured for each spelling).
TEST(WriteCones, LeavesOutAConeWhoseEndsAreOnePoint) {
  // Each row is a table of two records, hence one pair. The distance is taken over all axes: 7e-11
  // on two axes is about 9.9e-11 and drops the cone, 7.5e-11 on two is about 1.06e-10 and keeps
  // it, as does exactly 1e-10. Radii play no part: the first row's differ. Where a text is no
  // number, only a pair with all position texts equal is dropped.
  const struct {
    const char* what;
    TransformRecord from, to;
    // True when nothing may stand between the union's head and its closing brace.
    bool leftOut;
  } cases[] = {
      {"the same texts", pd1(), makeRecord(u"pointData_9", u"1.000", u"0.500", u"2.000", u"0.900"), true},
      {"both radii 0", makeRecord(u"pointData_1", u"1.000", u"0.500", u"2.000", u"0"),
       makeRecord(u"pointData_2", u"1.000", u"0.500", u"2.000", u"0"), true},
      {"-0.000 and 0.000", makeRecord(u"pointData_1", u"-0.000", u"0.000", u"0.000", u"0.1"),
       makeRecord(u"pointData_2", u"0.000", u"-0.000", u"0.000", u"0.2"), true},
      {"1.0 and 1.000", makeRecord(u"pointData_1", u"1.0", u"0.5", u"2", u"0.1"),
       makeRecord(u"pointData_2", u"1.000", u"0.500", u"2.000", u"0.2"), true},
      {"integers with their space", makeRecord(u"pointData_1", u"-13 ", u"10 ", u"13", u"1 "),
       makeRecord(u"pointData_2", u"-13.000", u"10.0", u"13", u"1 "), true},
      {"an exponent without digits", makeRecord(u"pointData_1", u"1.5e-", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"1.500", u"0", u"0", u"0.2"), true},
      {"closer than 1e-10", makeRecord(u"pointData_1", u"0", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"0.00000000009", u"0", u"0", u"0.2"), true},
      {"closer than 1e-10 on two axes", makeRecord(u"pointData_1", u"0", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"0.00000000007", u"0.00000000007", u"0", u"0.2"), true},
      {"one double", makeRecord(u"pointData_1", u"1e20", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"1.00000000000000001e20", u"0", u"0", u"0.2"), true},
      {"equal texts that are no numbers", makeRecord(u"pointData_1", u"-", u"", u"", u""),
       makeRecord(u"pointData_2", u"-", u"", u"", u""), true},
      {"0.001 apart", pd1(), makeRecord(u"pointData_2", u"1.000", u"0.500", u"2.001", u"0.2"), false},
      {"exactly 1e-10 apart", makeRecord(u"pointData_1", u"0", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"0.0000000001", u"0", u"0", u"0.2"), false},
      {"1.06e-10 apart on two axes", makeRecord(u"pointData_1", u"0", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"0.000000000075", u"0.000000000075", u"0", u"0.2"), false},
      {"other texts that are no numbers", makeRecord(u"pointData_1", u"-", u"", u"", u""),
       makeRecord(u"pointData_2", u"-", u" ", u"", u""), false},
      {"one text no number, the others equal", makeRecord(u"pointData_1", u"1.0", u"x", u"2", u"0.1"),
       makeRecord(u"pointData_2", u"1.000", u"x", u"2", u"0.2"), false},
      {"two records elsewhere", pd1(), pd2(), false},
      // x alone tells most cones apart; the rest is read where x is close.
      {"x 2e-10 apart, the rest equal texts that are no numbers", makeRecord(u"pointData_1", u"0", u"y", u"", u"0.1"),
       makeRecord(u"pointData_2", u"0.0000000002", u"y", u"", u"0.2"), false},
      {"x apart beyond a double's range", makeRecord(u"pointData_1", u"1e308", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"-1e308", u"0", u"0", u"0.2"), false},
      {"x closer than 2e-10, y apart", makeRecord(u"pointData_1", u"0", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"0.00000000015", u"0.1", u"0", u"0.2"), false},
      {"x closer than 2e-10, then the rest closer than 1e-10", makeRecord(u"pointData_1", u"0", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"0.00000000006", u"0", u"0.00000000006", u"0.2"), true},
      {"one x no number, the same texts", makeRecord(u"pointData_1", u"x", u"0", u"0", u"0.1"),
       makeRecord(u"pointData_2", u"x", u"0", u"0", u"0.2"), true},
  };
  for (const auto& c : cases) {
    const std::string bytes = bytesWrittenBy([&](TextLineWriter& writer) {
      writeCones(writer, makeTable({c.from, c.to}), u"curve");
    });
    const std::string head = crlfLines({"", "//--- plotted cones", "#declare curve_cones =", "union {"});
    // Built from the records' own texts, so a kept cone must show them as spelled, even where the
    // numbers were read to measure the distance.
    const std::u16string cone = u"     cone{" + c.from.positionText() + u"," + c.from.radiusText() + u"," +
                                c.to.positionText() + u"," + c.to.radiusText() + u"}\r\n";
    // Copying char16_t into a std::string narrows each unit to a char, which holds the same text
    // only because the rows are ASCII.
    EXPECT_EQ(bytes, head + (c.leftOut ? "" : std::string(cone.begin(), cone.end())) + "     }\r\n")
        << c.what;
  }
}

// Nested transforms at one place: only the cones between distinct places
// stay, each with its records' texts as they are.
TEST(WriteCones, KeepsTheConesBetweenDistinctPlacesAsTheyAre) {
  // Seven records make six pairs, of which two are kept: pointData_2 with Camera, and pointData_4
  // with pointData_5. Each pair is judged by its own two neighbours, so a kept cone starts from
  // the last record at a place, with radius 0.2 and not 0.1, and ends at the first record of the
  // next place.
  const RecordTable table = makeTable({
      makeRecord(u"pointData_1", u"1.000", u"0.000", u"0.000", u"0.1"),
      makeRecord(u"pointData_2", u"1.0", u"-0.000", u"0", u"0.2"),
      makeRecord(u"Camera", u"2.000", u"0.000", u"0.000", u"0.3"),
      makeRecord(u"pointData_3", u"2.000", u"0.000", u"0.000", u"0.4"),
      makeRecord(u"pointData_4", u"2.000", u"0.000", u"0.000", u"0.5"),
      makeRecord(u"pointData_5", u"3.000", u"0.000", u"0.000", u"0.6"),
      makeRecord(u"pointData_6", u"3.000", u"0.000", u"0.000", u"0.7"),
  });
  EXPECT_EQ(bytesWrittenBy([&](TextLineWriter& writer) { writeCones(writer, table, u"curve"); }),
            crlfLines({"", "//--- plotted cones", "#declare curve_cones =", "union {",
                       "     cone{<1.0, -0.000, 0> ,0.2,<2.000, 0.000, 0.000> ,0.3}",
                       "     cone{<2.000, 0.000, 0.000> ,0.5,<3.000, 0.000, 0.000> ,0.6}", "     }"}));
}

// An empty record text leaves its place empty; the fixed pieces stay.
TEST(WriteSections, EmptyRecordTextsContributeNothing) {
  // Only x has a text, and "-" is no number; these two sections must copy it without reading it as
  // one.
  const RecordTable table = makeTable({makeRecord(u"pointData_9", u"-", u"", u"", u"")});
  const std::string bytes = bytesWrittenBy([&](TextLineWriter& writer) {
    writePrism(writer, table, u"c", PrismPlane::z);
    writeSpheres(writer, table, u"c");
  });
  // The lone record is also the table's last, so its line has no comma, and the closing point
  // repeats it.
  EXPECT_NE(bytes.find("\r\n    <-,>\r\n    <-,>\r\n}\r\n"), std::string::npos);
  // The two blanks before "translate" are those on either side of the missing radius.
  EXPECT_NE(bytes.find("\r\n     sphere{<0,0,0>,  translate <-, , >  }\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrafel
