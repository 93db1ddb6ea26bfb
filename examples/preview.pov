// The seven shapes of an include file written by ostrafel, side by side:
// the two prisms, the lathe, the two sphere sweeps and the unions of
// spheres and of cones through the points of examples/vase.x3d.
//
// Write the include first, in the form of your POV-Ray: for POV-Ray 3.7
//   ostrafel --povray 3.7 examples/vase.x3d
// (on Windows: drop vase.x3d onto ostrafel-povray37.exe), which 3.8 loads
// as well; for POV-Ray 3.8 alone "ostrafel examples/vase.x3d" will do. Then
// render from the folder above examples:
//   povray +Iexamples/preview.pov +Lexamples +Opreview.png +W960 +H300 +A0.1 -D
// POV-Ray 3.7 takes vase-3.7.inc where there is one (tools/try.sh writes
// it beside the default vase.inc), vase.inc otherwise.
// The labels use the font cyrvetic.ttf of POV-Ray's standard include files.
#version version;  // the program's own, so that the test below can tell
#if (version < 3.8 & file_exists("vase-3.7.inc"))
  #include "vase-3.7.inc"
#else
  #include "vase.inc"
#end

global_settings { assumed_gamma 1.0 }

#declare Slot = 2.7;     // distance between the shapes
#declare Shapes = 7;

camera {
  location <0, 6.5, -17>
  look_at <0, 1.1, 0>
  right x * image_width / image_height
  angle 58
}

light_source { <-12, 22, -18> rgb 0.95 area_light <5, 0, 0>, <0, 0, 5>, 5, 5 adaptive 1 jitter }
light_source { <14, 8, -20> rgb 0.35 shadowless }

sky_sphere {
  pigment { gradient y color_map { [0 rgb <0.93, 0.95, 0.98>] [1 rgb <0.62, 0.72, 0.88>] } }
}

plane {
  y, 0
  pigment { checker rgb <0.90, 0.90, 0.88> rgb <0.82, 0.83, 0.82> scale 0.9 }
  finish { diffuse 0.8 ambient 0.25 }
}

// Puts a shape on the floor in slot N (0 at the left), centred across and
// in depth, with its own colour.
#macro Place(Shape, N, Colour, Label)
  #local Low = min_extent(Shape);
  #local High = max_extent(Shape);
  #local Across = x * (N - (Shapes - 1) / 2) * Slot;
  object {
    Shape
    translate <-(Low.x + High.x) / 2, -Low.y, -(Low.z + High.z) / 2>
    translate Across
    pigment { rgb Colour }
    finish { phong 0.5 phong_size 40 diffuse 0.75 ambient 0.15 }
  }
  // The name under the shape, lying on the floor in front of it.
  #local Name = text { ttf "cyrvetic.ttf" Label 0.02, 0 scale 0.36 rotate 90 * x }
  #local NameLow = min_extent(Name);
  #local NameHigh = max_extent(Name);
  object {
    Name
    translate <-(NameLow.x + NameHigh.x) / 2, 0.001, -1.6> + Across
    pigment { rgb 0.12 }
    finish { ambient 0.4 diffuse 0.4 }
  }
#end

// The prisms extrude their outline upward from 0 to 1; the Y prism is
// stood up so that its outline, made of x and y, faces the camera.
Place(vase_prism_z, 0, <0.85, 0.33, 0.28>, "prism_z")
Place(object { vase_prism_y rotate -90 * x }, 1, <0.93, 0.58, 0.20>, "prism_y")
Place(vase_lathe, 2, <0.90, 0.80, 0.35>, "lathe")
Place(vase_sweep_cubic, 3, <0.40, 0.70, 0.40>, "sweep_cubic")
Place(vase_sweep_linear, 4, <0.25, 0.60, 0.70>, "sweep_linear")
Place(vase_spheres, 5, <0.40, 0.42, 0.80>, "spheres")
Place(vase_cones, 6, <0.62, 0.40, 0.75>, "cones")
