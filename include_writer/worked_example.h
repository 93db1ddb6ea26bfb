// The include file of the worked example, base name «curve» and two
// point-data records, line by line without line ends: 81 lines, 1853 bytes
// once each ends in CR LF. Shared by the tests that check include files.
#ifndef OSTRAFEL_INCLUDE_WRITER_WORKED_EXAMPLE_H_
#define OSTRAFEL_INCLUDE_WRITER_WORKED_EXAMPLE_H_

#include <string>
#include <vector>

namespace ostrafel {

// The list is built on the first call and kept until the program ends; since the function is
// inline, the files that include this header share that one list. Callers get a const reference,
// so they compare against it without a copy. An entry that ends in "\r" holds that character as
// part of its text: with CR LF after it, the line ends in CR CR LF. A bare "\r" entry and an empty
// one are therefore different lines, and swapping them changes the byte count.
inline const std::vector<std::string>& workedExampleLines() {
  static const std::vector<std::string> lines = {
      "//   pointData from curve.x3d",
      "//   p.wendlo 8.8.2023\r",
      "//   note: lathe requires positive x for all points",
      "//         prisms are plotted on z plane and extrude in y",
      "\r",
      "\r",
      "//--- pointArray ",
      "#declare pointDataCount = 2 ;",
      "#declare pointArray = array mixed [pointDataCount][2] ;",
      "#declare pointArray[0][0] = <1.000, 0.500, 2.000>  ;",
      "#declare pointArray[0][1] = 0.100 ;",
      "#declare pointArray[1][0] = <3.250, 1.000, -0.750>  ;",
      "#declare pointArray[1][1] = 0.200 ;",
      "\r",
      "//--- prism Z",
      "#declare curve_prism_z =",
      "prism {",
      "    linear_spline",
      "    0, 1, 3,",
      "    <1.000,2.000>,",
      "    <3.250,-0.750>",
      "    <1.000,2.000>",
      "}",
      "\r",
      "//--- prism Y",
      "#declare curve_prism_y =",
      "prism {",
      "    linear_spline",
      "    0, 1, 3,",
      "    <1.000,0.500>,",
      "    <3.250,1.000>",
      "    <1.000,0.500>",
      "}",
      "",
      "//--- lathe",
      "#declare curve_lathe =",
      "lathe{ ",
      "      cubic_spline",
      "      2,",
      "      <1.000,0.500>, ",
      "      <3.250,1.000>",
      "      }",
      "",
      "//--- cubic spline sweep",
      "#declare sf=1;",
      "#declare curve_sweep_cubic =",
      "sphere_sweep {",
      "     cubic_spline",
      "     4,",
      "     <1.000, 0.500, 2.000> , 0.100*sf, ",
      "     <1.000, 0.500, 2.000> , 0.100*sf, ",
      "     <3.250, 1.000, -0.750> , 0.200*sf, ",
      "     <3.250, 1.000, -0.750> , 0.200*sf",
      "     tolerance 0.000001",
      "     }",
      "",
      "//--- linear spline sweep",
      "#declare sf=1;",
      "#declare curve_sweep_linear =",
      "sphere_sweep {",
      "     linear_spline",
      "     4,",
      "     <1.000, 0.500, 2.000> , 0.100*sf, ",
      "     <1.000, 0.500, 2.000> , 0.100*sf, ",
      "     <3.250, 1.000, -0.750> , 0.200*sf, ",
      "     <3.250, 1.000, -0.750> , 0.200*sf",
      "     tolerance 0.000001",
      "     }",
      "",
      "//--- plotted spheres",
      "#declare curve_spheres =",
      "union {",
      "     sphere{<0,0,0>, 0.100 translate <1.000, 0.500, 2.000>  }",
      "     sphere{<0,0,0>, 0.200 translate <3.250, 1.000, -0.750>  }",
      "     }",
      "",
      "//--- plotted cones",
      "#declare curve_cones =",
      "union {",
      "     cone{<1.000, 0.500, 2.000> ,0.100,<3.250, 1.000, -0.750> ,0.200}",
      "     }",
  };
  // The section counts follow from the two points. A prism says 3: both points, then the first
  // again to close the outline. A sweep says 4: both points plus the doubled first and last. Prism
  // Z pairs x with z, so <3.250, 1.000, -0.750> becomes <3.250,-0.750>; prism Y pairs x with y and
  // gives <3.250,1.000>.
  return lines;
}

}  // namespace ostrafel

#endif  // OSTRAFEL_INCLUDE_WRITER_WORKED_EXAMPLE_H_
