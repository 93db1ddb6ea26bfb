// The seven shapes of the include made from a real Blender export
// (testing/blender/exports/good.x3d: eight points named pointData_001 to
// pointData_008, exported by Blender 3.4.1 with "Selection Only"), in two
// rows: the prisms, the lathe and the cubic sweep behind, the linear sweep
// and the unions of spheres and of cones in front.
//
// From the repository's folder, after a build (bash tools/try.sh):
//   build/run/ostrafel --povray 3.7 testing/blender/exports/good.x3d
//   povray +Iexamples/blender_scene.pov +Ltesting/blender/exports +Odocs/blender.png +W640 +H400 +A0.1 -D
// The include written for POV-Ray 3.7 loads in 3.8 as well. The labels use
// the font cyrvetic.ttf of POV-Ray's standard include files.
#version 3.7;
#include "good.inc"

global_settings { assumed_gamma 1.0 }

#declare Slot = 2.6;  // distance between the shapes in a row

camera {
  location <0, 12, -8.5>
  look_at <0, 0.4, 1.5>
  right x * image_width / image_height
  angle 56
}

light_source { <-12, 22, -18> rgb 0.95 area_light <5, 0, 0>, <0, 0, 5>, 4, 4 adaptive 1 jitter }
light_source { <14, 8, -20> rgb 0.35 shadowless }

sky_sphere {
  pigment { gradient y color_map { [0 rgb <0.93, 0.95, 0.98>] [1 rgb <0.62, 0.72, 0.88>] } }
}

plane {
  y, 0
  pigment { checker rgb <0.90, 0.90, 0.88> rgb <0.82, 0.83, 0.82> scale 0.9 }
  finish { diffuse 0.8 ambient 0.25 }
}

// Puts a shape on the floor in place N of a row of Count (0 at the left),
// the row at depth Depth, centred there, with its own colour and its name
// in front of it.
#macro Place(Shape, N, Count, Depth, Colour, Label)
  #local Low = min_extent(Shape);
  #local High = max_extent(Shape);
  #local Spot = <(N - (Count - 1) / 2) * Slot, 0, Depth>;
  object {
    Shape
    translate <-(Low.x + High.x) / 2, -Low.y, -(Low.z + High.z) / 2>
    translate Spot
    pigment { rgb Colour }
    finish { phong 0.5 phong_size 40 diffuse 0.75 ambient 0.15 }
  }
  #local Name = text { ttf "cyrvetic.ttf" Label 0.02, 0 scale 0.34 rotate 90 * x }
  #local NameLow = min_extent(Name);
  #local NameHigh = max_extent(Name);
  object {
    Name
    translate <-(NameLow.x + NameHigh.x) / 2, 0.001, -1.45> + Spot
    pigment { rgb 0.12 }
    finish { ambient 0.4 diffuse 0.4 }
  }
#end

// The prisms extrude their outline upward from 0 to 1; the Y prism is
// stood up so that its outline, made of x and y, faces the camera.
Place(good_prism_z, 0, 4, 4.2, <0.85, 0.33, 0.28>, "prism_z")
Place(object { good_prism_y rotate -90 * x }, 1, 4, 4.2, <0.93, 0.58, 0.20>, "prism_y")
Place(good_lathe, 2, 4, 4.2, <0.90, 0.80, 0.35>, "lathe")
Place(good_sweep_cubic, 3, 4, 4.2, <0.40, 0.70, 0.40>, "sweep_cubic")
Place(good_sweep_linear, 0, 3, -1.0, <0.25, 0.60, 0.70>, "sweep_linear")
Place(good_spheres, 1, 3, -1.0, <0.40, 0.42, 0.80>, "spheres")
Place(good_cones, 2, 3, -1.0, <0.62, 0.40, 0.75>, "cones")
